// Lays out the page's folder: the game's files packed in two parts (what the title needs, and
// the rest), meshoptimizer's model decoder, the service worker with the list of what it keeps
// for offline play, the manifest and the icon. The page itself (index.html, .js, .wasm) comes from the compiler.
//
//   node web/tools/pack.mjs --content content --assets build/play/assets --page web/page --out build/web/site
import { createHash } from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';

const FIRST_SCENE = 'scTitle';

function options() {
  const args = process.argv.slice(2);
  const out = {};
  for (let i = 0; i + 1 < args.length; i += 2) out[args[i].replace(/^--/, '')] = args[i + 1];
  for (const need of ['content', 'assets', 'page', 'out']) {
    if (!out[need]) throw new Error(`--${need} is missing`);
  }
  return out;
}

function filesUnder(root, skip = () => false) {
  const found = [];
  const walk = (dir) => {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true }).sort((a, b) => a.name.localeCompare(b.name))) {
      const full = path.join(dir, entry.name);
      const rel = path.relative(root, full).split(path.sep).join('/');
      if (skip(rel, entry)) continue;
      if (entry.isDirectory()) walk(full);
      else if (entry.isFile()) found.push(rel);
    }
  };
  walk(root);
  return found;
}

function stringsOf(value, into) {
  if (typeof value === 'string') into.add(value);
  else if (Array.isArray(value)) value.forEach((v) => stringsOf(v, into));
  else if (value && typeof value === 'object') Object.values(value).forEach((v) => stringsOf(v, into));
  return into;
}

// Every string of the first scene, and of the prefabs and parts it names, that names an asset
// (with any file ending, or a part of a file after '#').
function titleAssets(contentDir, assetFiles) {
  const byStem = new Map();
  for (const file of assetFiles) {
    const stem = file.replace(/\.[^/.]+$/, '');
    if (!byStem.has(stem)) byStem.set(stem, []);
    byStem.get(stem).push(file);
  }
  const strings = new Set();
  const read = (file) => stringsOf(JSON.parse(fs.readFileSync(file, 'utf8')), strings);
  read(path.join(contentDir, 'scenes', `${FIRST_SCENE}.json`));
  const readMore = () => {
    let grew = false;
    for (const s of [...strings]) {
      for (const candidate of [path.join(contentDir, 'prefabs', `${s}.json`), path.join(contentDir, 'scenes', `${s}.json`)]) {
        if (s !== FIRST_SCENE && !s.includes('..') && fs.existsSync(candidate) && !strings.has(`#read:${candidate}`)) {
          strings.add(`#read:${candidate}`);
          read(candidate);
          grew = true;
        }
      }
    }
    return grew;
  };
  while (readMore());
  const wanted = new Set();
  for (const s of strings) {
    const file = s.split('#')[0];
    for (const match of byStem.get(file) || []) wanted.add(match);
    if (assetFiles.includes(file)) wanted.add(file);
  }
  // The small tables at the top of the assets folder are read as the game starts.
  for (const file of assetFiles) if (!file.includes('/') && file.endsWith('.json')) wanted.add(file);
  return wanted;
}

// Files with the same bytes (pieces that one dinosaur's difficulties have in common) are sent
// once: their index entries name the same bytes of the pack.
function writePack(outDir, name, entries) {
  const index = [];
  const chunks = [];
  const placed = new Map();  // sha-256 of a file's bytes -> where they are in the pack
  let offset = 0;
  let shared = 0;
  for (const { target, source } of entries) {
    const bytes = fs.readFileSync(source);
    const digest = createHash('sha256').update(bytes).digest('hex');
    const earlier = placed.get(digest);
    if (earlier) {
      index.push({ path: target, offset: earlier.offset, size: bytes.length });
      shared += 1;
      continue;
    }
    placed.set(digest, { offset });
    index.push({ path: target, offset, size: bytes.length });
    chunks.push(bytes);
    offset += bytes.length;
  }
  fs.writeFileSync(path.join(outDir, `${name}.pack`), Buffer.concat(chunks));
  fs.writeFileSync(path.join(outDir, `${name}.pack.json`), JSON.stringify({ files: index }));
  return { bytes: offset, shared };
}

function main() {
  const o = options();
  fs.mkdirSync(o.out, { recursive: true });
  const assetFiles = filesUnder(o.assets, (rel) => rel.startsWith('.'));
  // The recipes of the generated assets are the generator's, not the game's.
  const contentFiles = filesUnder(o.content, (rel) => rel === 'assets' || rel.startsWith('assets/'));
  const title = titleAssets(o.content, assetFiles);
  const titleEntries = [
    ...contentFiles.map((f) => ({ target: `/game/content/${f}`, source: path.join(o.content, f) })),
    ...assetFiles.filter((f) => title.has(f)).map((f) => ({ target: `/game/assets/${f}`, source: path.join(o.assets, f) })),
  ];
  const gameEntries = assetFiles.filter((f) => !title.has(f))
    .map((f) => ({ target: `/game/assets/${f}`, source: path.join(o.assets, f) }));
  const titlePack = writePack(o.out, 'title', titleEntries);
  const gamePack = writePack(o.out, 'game', gameEntries);

  fs.copyFileSync(path.join(o.assets, 'Icon', 'AppIcon.png'), path.join(o.out, 'icon.png'));
  // meshoptimizer's decoder for the compressed models, from the npm package (npm ci in web/).
  const decoder = path.join(path.dirname(new URL(import.meta.url).pathname), '..', 'node_modules', 'meshoptimizer',
    'meshopt_decoder.cjs');
  if (!fs.existsSync(decoder)) throw new Error(`${decoder} is missing: run npm ci in web/`);
  fs.copyFileSync(decoder, path.join(o.out, 'meshopt_decoder.js'));
  fs.copyFileSync(path.join(o.page, 'manifest.webmanifest'), path.join(o.out, 'manifest.webmanifest'));

  // The service worker keeps every file of the page; its cache is named after their contents, so
  // a new build replaces the old cache as a whole.
  const pageFiles = ['index.html', 'index.js', 'index.wasm', 'meshopt_decoder.js', 'title.pack', 'title.pack.json',
    'game.pack', 'game.pack.json', 'manifest.webmanifest', 'icon.png'];
  const hash = createHash('sha256');
  for (const f of pageFiles) hash.update(fs.readFileSync(path.join(o.out, f)));
  const version = hash.digest('hex').slice(0, 16);
  const worker = fs.readFileSync(path.join(o.page, 'sw.js'), 'utf8')
    .replace('__CACHE_VERSION__', version)
    .replace('__FILES__', JSON.stringify(['./', ...pageFiles.map((f) => `./${f}`)]));
  fs.writeFileSync(path.join(o.out, 'sw.js'), worker);
  console.log(`page: title pack ${titleEntries.length} files ${titlePack.bytes} bytes, game pack ${gameEntries.length} files ` +
    `(${gamePack.shared} the same as another) ${gamePack.bytes} bytes, cache ${version}`);
}

main();
