// Serves the page's folder on 127.0.0.1 with gzip, as a phone would get it from a web server.
//   node web/serve.mjs --root build/web/site --port 8080
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.json': 'application/json', '.webmanifest': 'application/manifest+json',
  '.png': 'image/png', '.pack': 'application/octet-stream',
};

function option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  return at >= 0 && at + 1 < process.argv.length ? process.argv[at + 1] : fallback;
}

const root = path.resolve(option('root', 'build/web/site'));
const port = Number(option('port', '8080'));
const compressed = new Map();  // path -> { mtimeMs, gzip }
// --log-bytes: one line per answer with the bytes of its body, for measuring what a visit costs.
const logBytes = process.argv.includes('--log-bytes');
const sent = (name, bytes) => { if (logBytes) console.log(`sent ${name} ${bytes}`); };

function gzipOf(file, stat) {
  const kept = compressed.get(file);
  if (kept && kept.mtimeMs === stat.mtimeMs) return kept.gzip;
  const gzip = zlib.gzipSync(fs.readFileSync(file), { level: 9 });
  compressed.set(file, { mtimeMs: stat.mtimeMs, gzip });
  return gzip;
}

const server = http.createServer((req, res) => {
  let name;
  try {
    name = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
  } catch {
    res.writeHead(400).end();
    return;
  }
  if (name.endsWith('/')) name += 'index.html';
  const file = path.join(root, path.normalize(name));
  if (!file.startsWith(root + path.sep)) {
    res.writeHead(403).end();
    return;
  }
  fs.stat(file, (err, stat) => {
    if (err || !stat.isFile()) {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
      return;
    }
    // Revalidated on every use: the service worker's copy of a file the page just fetched costs
    // a "not modified", not the file again.
    const etag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}"`;
    const headers = { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache', ETag: etag };
    if (req.headers['if-none-match'] === etag) {
      res.writeHead(304, headers).end();
      sent(name, 0);
      return;
    }
    if (/\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
      const body = gzipOf(file, stat);
      res.writeHead(200, { ...headers, 'Content-Encoding': 'gzip', 'Content-Length': body.length });
      res.end(req.method === 'HEAD' ? undefined : body);
      sent(name, req.method === 'HEAD' ? 0 : body.length);
      return;
    }
    res.writeHead(200, { ...headers, 'Content-Length': stat.size });
    sent(name, req.method === 'HEAD' ? 0 : stat.size);
    if (req.method === 'HEAD') res.end();
    else fs.createReadStream(file).pipe(res);
  });
});

server.listen(port, '127.0.0.1', () => {
  console.log(`serving ${root} on http://127.0.0.1:${server.address().port}/`);
});
