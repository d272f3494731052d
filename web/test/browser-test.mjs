// The page in a real browser, as a child's parent meets it on a phone: Debian's Chromium at a
// phone's size with touch only. It taps through the title, plays the first stage to its end with
// fingers (each piece pulled sideways out of its button and carried to its place, a one-finger
// turn, a two-finger pinch), reloads and finds the stage marked complete, then reloads with the
// network off and still reaches the stage menu. The game is only looked at through its read-only
// hook (where a node is on screen); every move is a touch event.
//
// Keeps screenshots of the title, the menu and the play screen, and what the page downloaded
// (before the title shows and in all), in the output folder.
//
//   node web/test/browser-test.mjs --site build/web/site --out build/web/browser-test
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
// A phone held sideways, in CSS pixels. One pixel per CSS pixel: the browser here draws in
// software, and a phone's two or three would make every frame of the test that much slower.
const PHONE = { width: 844, height: 390, scale: 1 };
const PIECES_OF_STAGE_0 = 13;
const results = [];
const verbose = !!process.env.FP_BROWSER_TEST_VERBOSE;
const note = (text) => { if (verbose) console.error(`  ${text}`); };
let failures = 0;

function option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  return at >= 0 && at + 1 < process.argv.length ? process.argv[at + 1] : fallback;
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch { /* next */ }
  }
  throw new Error('no Chromium on PATH (set CHROMIUM to its path)');
}

// The page's server, which tells what it sent: the bytes a visit costs, as the phone receives them.
function startServer(site) {
  return new Promise((resolve, reject) => {
    const server = spawn(process.execPath, [path.join(here, '..', 'serve.mjs'), '--root', site, '--port', '0', '--log-bytes'],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    const sentBytes = [];
    let pending = '';
    server.stdout.setEncoding('utf8');
    server.stdout.on('data', (text) => {
      pending += text;
      const lines = pending.split('\n');
      pending = lines.pop();
      for (const line of lines) {
        const m = line.match(/^sent (\S+) (\d+)$/);
        if (m) sentBytes.push({ file: m[1].replace(/^\//, '') || 'index.html', bytes: Number(m[2]) });
        const u = line.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
        if (u) resolve({ server, url: u[0], sentBytes });
      }
    });
    server.on('exit', (code) => reject(new Error(`the server stopped (${code})`)));
  });
}

async function check(name, body) {
  const started = Date.now();
  try {
    await body();
    results.push(`ok: ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  } catch (e) {
    failures += 1;
    results.push(`FAILED: ${name}: ${e.message}`);
    throw e;
  }
}

// ---- Looking (the hook) and touching (CDP touch events) ---------------------------------------

class Player {
  constructor(page, cdp) {
    this.page = page;
    this.cdp = cdp;
  }
  where(p) { return this.page.evaluate((q) => Module.fpTest.where(q), p); }
  status() { return this.page.evaluate(() => (window.Module && Module.fpTest ? Module.fpTest.status() : { scene: '' })); }
  async shown(p) { return (await this.where(p)).shown === true; }
  // The colour drawn at a point (CSS pixels), read from the canvas right after the game's frame
  // (the read buffer the game left bound is put back).
  pixel(p) {
    return this.page.evaluate((q) => new Promise((resolve) => requestAnimationFrame(() => {
      const canvas = document.getElementById('canvas');
      const gl = canvas.getContext('webgl2');
      const ratio = canvas.width / canvas.clientWidth;
      const bound = gl.getParameter(gl.READ_FRAMEBUFFER_BINDING);
      gl.bindFramebuffer(gl.READ_FRAMEBUFFER, null);
      const rgba = new Uint8Array(4);
      gl.readPixels(Math.round(q.x * ratio), Math.round(canvas.height - 1 - q.y * ratio), 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
      gl.bindFramebuffer(gl.READ_FRAMEBUFFER, bound);
      resolve(Array.from(rgba));
    })), p);
  }
  // The dig site behind the menu and the skeleton is pale rock, the title's sky light blue: a
  // dark pixel there means the backdrop was not drawn.
  async expectBackdropAt(p, what) {
    const [r, g, b] = await this.pixel(p);
    if (r + g + b < 360) throw new Error(`${what} at (${p.x}, ${p.y}) is drawn ${r},${g},${b}: its backdrop is missing`);
  }
  // Two animation frames: the game has seen what was sent before.
  frame() { return this.page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))); }
  async waitFor(what, condition, seconds = 30) {
    const until = Date.now() + seconds * 1000;
    for (;;) {
      if (await condition()) return;
      if (Date.now() > until) throw new Error(`gave up waiting for ${what} after ${seconds} s`);
      await this.page.waitForTimeout(100);
    }
  }
  touch(type, points) {
    return this.cdp.send('Input.dispatchTouchEvent', {
      type, touchPoints: points.map((p, i) => ({ x: p.x, y: p.y, id: p.id ?? i, radiusX: 4, radiusY: 4, force: 1 })),
    });
  }
  async tap(p) {
    await this.touch('touchStart', [p]);
    await this.frame();
    await this.touch('touchEnd', []);
    await this.frame();
  }
  async tapNode(p) {
    const n = await this.where(p);
    if (!n.found || !n.centre) throw new Error(`${p} is not on the screen`);
    await this.tap(n.centre);
  }
  // One finger along a path, a frame per step.
  async drag(points) {
    await this.touch('touchStart', [points[0]]);
    await this.frame();
    for (const p of points.slice(1)) {
      await this.touch('touchMove', [p]);
      await this.frame();
    }
    await this.touch('touchEnd', []);
    await this.frame();
  }
}

async function tapThroughTitle(player) {
  await player.waitFor('the title', () => player.shown('UI Canvas/TitleManager/Txt_Tap'), 60);
  await player.waitFor('the title to leave', async () => {
    if (!(await player.shown('UI Canvas/TitleManager/Txt_Tap'))) return true;
    await player.tapNode('UI Canvas/TitleManager/Txt_Tap');
    await player.page.waitForTimeout(700);
    return !(await player.shown('UI Canvas/TitleManager/Txt_Tap'));
  }, 60);
}

async function menuAtRest(player) {
  const s = await player.status();
  if (s.scene !== 'scPuzzle' || !(await player.shown('UI Canvas/Panel_Menu'))) return false;
  if (await player.shown('UI Canvas/Panel_Fade')) return false;
  // One dinosaur's card stands still in the middle (the menu opens on the easiest open stage).
  for (let d = 0; d < 6; d += 1) {
    const card = await player.where(`Panel_Select_${d}`);
    if (card.shown && Math.abs(card.centre.x - PHONE.width / 2) < 2) return true;
  }
  return false;
}

async function pieceButtons(player) {
  const buttons = [];
  for (const side of ['Panel_Left', 'Panel_Right']) {
    const content = await player.where(`Panel_Play/${side}/Viewport/Content`);
    if (!content.found) continue;
    for (const name of content.children) {
      const b = await player.where(`Panel_Play/${side}/Viewport/Content/${name}`);
      const model = b.children.find((c) => /^UIPiece_\d+$/.test(c));
      if (model) buttons.push({ side, name, piece: Number(model.slice(8)), ...b });
    }
  }
  return buttons;
}

const inside = (outer, r) => r.left >= outer.left - 1 && r.right <= outer.right + 1 && r.top >= outer.top - 1 &&
  r.bottom <= outer.bottom + 1;

// Presses the button, pulls the piece sideways out of its panel, then each frame moves the finger
// by what still lies between the loose piece and its place, until it snaps in.
async function fitPiece(player, button, viewport) {
  const start = button.centre;
  const towardsMiddle = start.x < PHONE.width / 2 ? 1 : -1;
  const outside = towardsMiddle > 0 ? viewport.right + 30 : viewport.left - 30;
  let finger = { x: start.x, y: start.y };
  await player.touch('touchStart', [finger]);
  await player.frame();
  finger = { x: start.x + towardsMiddle * 10, y: start.y };
  await player.touch('touchMove', [finger]);
  await player.frame();
  finger = { x: outside, y: start.y };
  await player.touch('touchMove', [finger]);
  await player.frame();
  const margin = PHONE.width * 0.2;
  let steps = 0;
  const started = Date.now();
  for (; steps < 400; steps += 1) {
    const loose = await player.where(`PuzzlePanel/Piece_${button.piece}`);
    if (!loose.shown) break;  // it snapped into its place
    const place = await player.where(`PuzzleObject/Combined_${button.piece}`);
    let dx = place.centre.x - loose.centre.x;
    let dy = place.centre.y - loose.centre.y;
    const length = Math.hypot(dx, dy);
    if (length > 20) { dx *= 20 / length; dy *= 20 / length; }
    finger = { x: Math.min(Math.max(finger.x + dx, margin), PHONE.width - margin), y: finger.y + dy };
    await player.touch('touchMove', [finger]);
    await player.frame();
  }
  await player.touch('touchEnd', []);
  await player.frame();
  note(`piece ${button.piece}: ${steps} steps in ${Date.now() - started} ms, ${(await player.where(`PuzzlePanel/Piece_${button.piece}`)).shown ? 'still loose' : 'fitted'}`);
}

async function playStage0(player, shots) {
  await player.tapNode('Panel_Select_0/Btn_Easy');
  await player.waitFor('the holder panels to fill', async () => {
    if (await player.shown('UI Canvas/Panel_Fade')) return false;
    return (await pieceButtons(player)).length === PIECES_OF_STAGE_0;
  }, 60);
  await player.page.waitForTimeout(1500);  // the panels slide in
  await player.page.screenshot({ path: shots.play });
  await player.expectBackdropAt({ x: PHONE.width / 2, y: PHONE.height * 0.3 }, 'the wall above the skeleton');

  // One finger pressed on the skeleton and dragged turns it (a bone is thin: the middle of
  // each place in turn until one is under the finger).
  const before = await player.where('PuzzleObject');
  const same = (a, b) => a.rotation.every((v, i) => Math.abs(v - b.rotation[i]) < 1e-4);
  let turned = before;
  for (let piece = 0; piece < PIECES_OF_STAGE_0 && same(turned, before); piece += 1) {
    const on = (await player.where(`PuzzleObject/Combined_${piece}`)).centre;
    await player.drag([0, 1, 2, 3, 4, 5, 6].map((i) => ({ x: on.x + i * 6, y: on.y })));
    turned = await player.where('PuzzleObject');
  }
  if (same(turned, before)) throw new Error('a one-finger drag on the skeleton did not turn it');

  // Two fingers spreading apart zoom in; closing again, they zoom back out (so that every
  // place stays in the middle of the screen for the carrying below).
  const pinch = async (from, to) => {
    const c = { x: PHONE.width / 2, y: PHONE.height / 2 };
    const at = (d) => [{ x: c.x - d, y: c.y, id: 0 }, { x: c.x + d, y: c.y, id: 1 }];
    await player.touch('touchStart', at(from));
    await player.frame();
    for (let i = 1; i <= 10; i += 1) {
      await player.touch('touchMove', at(from + ((to - from) * i) / 10));
      await player.frame();
    }
    await player.touch('touchEnd', []);
    await player.frame();
    return (await player.where('PuzzleObject')).scale[0];
  };
  const zoomedIn = await pinch(40, 140);
  if (!(zoomedIn > turned.scale[0])) throw new Error(`spreading two fingers did not zoom in (scale ${turned.scale[0]} -> ${zoomedIn})`);
  const zoomedOut = await pinch(140, 40);
  if (!(zoomedOut < zoomedIn)) throw new Error(`closing two fingers did not zoom out (scale ${zoomedIn} -> ${zoomedOut})`);

  for (let attempt = 0; attempt < PIECES_OF_STAGE_0 * 4; attempt += 1) {
    const buttons = await pieceButtons(player);
    if (buttons.length === 0) break;
    let chosen = null;
    let scrollTowards = null;
    for (const b of buttons) {
      const viewport = await player.where(`Panel_Play/${b.side}/Viewport`);
      if (inside(viewport.rect, b.rect)) { chosen = { b, viewport }; break; }
      if (!scrollTowards) scrollTowards = { side: b.side, down: b.rect.top > viewport.rect.bottom - 1 };
    }
    if (chosen) {
      await fitPiece(player, chosen.b, chosen.viewport.rect);
    } else if (scrollTowards) {
      await player.tapNode(`Panel_Play/${scrollTowards.side}/${scrollTowards.down ? 'Btn_ScrollDown' : 'Btn_ScrollUp'}`);
      await player.page.waitForTimeout(800);
    }
  }
  const left = await pieceButtons(player);
  if (left.length) throw new Error(`${left.length} pieces would not fit`);
  await player.waitFor('the result screen', () => player.shown('UI Canvas/Panel_Completed'), 30);
}

// The save is stored once a flush that began after it has finished.
async function waitForStoredSave(player) {
  await player.page.waitForTimeout(2000);  // the completion is saved a second after the last fit
  const before = (await player.status()).flushesStored;
  await player.waitFor('the save to reach IndexedDB', async () => {
    const s = await player.status();
    return s.flushesStored > before && !s.flushing;
  }, 30);
}

// What the page had received by a moment of its own clock (gzip, as sent), file by file.
async function receivedBy(page, moment) {
  const entries = await page.evaluate((t) => performance.getEntriesByType('navigation')
    .concat(performance.getEntriesByType('resource'))
    .filter((e) => e.responseEnd > 0 && e.responseEnd <= t)
    .map((e) => ({ file: new URL(e.name).pathname.replace(/^\//, '') || 'index.html', bytes: e.transferSize })), moment);
  return byFile(entries);
}

function byFile(entries) {
  const out = {};
  for (const { file, bytes } of entries) out[file] = (out[file] || 0) + bytes;
  return out;
}

// A phone's browser with a profile of its own (nothing cached, no service worker yet).
function launchPhone(profile, options = {}) {
  return chromium.launchPersistentContext(profile, {
    ...options,
    executablePath: findChromium(),
    headless: true,
    viewport: { width: PHONE.width, height: PHONE.height },
    deviceScaleFactor: PHONE.scale,
    isMobile: true,
    hasTouch: true,
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
      '--disable-quic', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=user-gesture-required'],
  });
}

// A first visit whose game files are held back: a tap on the title then shows the title's
// dinosaur (not a black frame) until they arrive, and the stage menu once they have. The page's
// service worker is kept out: it fetches every file of the site for offline play on its own,
// past the route that holds the game's files back, and on a slow machine the page's request was
// then answered from its copy.
async function waitForFilesOnTheTitlesPictures(url, out) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'fp-chromium-'));
  const context = await launchPhone(profile, { serviceWorkers: 'block' });
  try {
    const page = context.pages()[0] || await context.newPage();
    let release = () => {};
    const held = new Promise((resolve) => { release = resolve; });
    await page.route('**/game.pack', async (route) => { await held; await route.continue(); });
    const player = new Player(page, await context.newCDPSession(page));
    await page.goto(url);
    await tapThroughTitle(player);
    await player.waitFor('the waiting scene', async () => (await player.status()).scene === 'scLoading', 30);
    await page.waitForTimeout(500);
    await player.expectBackdropAt({ x: PHONE.width / 2, y: 8 }, 'the sky while the files arrive');
    await page.screenshot({ path: path.join(out, 'waiting.png') });
    release();
    await player.waitFor('the stage menu once the files are in', () => menuAtRest(player), 60);
  } finally {
    await context.close().catch(() => {});
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

async function main() {
  const site = path.resolve(option('site', 'build/web/site'));
  const out = path.resolve(option('out', 'build/web/browser-test'));
  fs.mkdirSync(out, { recursive: true });
  const shots = { title: path.join(out, 'title.png'), menu: path.join(out, 'menu.png'), play: path.join(out, 'play.png') };
  const { server, url, sentBytes } = await startServer(site);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'fp-chromium-'));
  const context = await launchPhone(profile);
  const log = [];
  let closing = false;
  try {
    const page = context.pages()[0] || await context.newPage();
    page.on('console', (m) => log.push(m.text()));
    page.on('pageerror', (e) => log.push(`page error: ${e.message}`));
    const cdp = await context.newCDPSession(page);
    const player = new Player(page, cdp);

    // The first visit comes over a phone's network (20 Mbit/s, 50 ms): the title must show while
    // the rest of the game's files are still on their way.
    await cdp.send('Network.enable');
    const phoneNetwork = { offline: false, latency: 50, downloadThroughput: 2.5e6, uploadThroughput: 1e6 };
    await cdp.send('Network.emulateNetworkConditions', phoneNetwork);
    let titleBytes = {};  // what the page had received when the title's first frame ran
    await check('the title shows first, before the rest of the files', async () => {
      await page.goto(url);
      let seen = null;
      await player.waitFor('the title', async () => {
        seen = await page.evaluate(() => ({ status: Module.fpTest.status(), at: performance.now() }));
        return seen.status.scene === 'scTitle';
      }, 60);
      if (seen.status.allFiles) throw new Error('the title showed only once every file of the game had arrived');
      titleBytes = await receivedBy(page, seen.at);
      await player.waitFor('the title to be laid out', () => player.shown('UI Canvas/TitleManager/Txt_Tap'), 30);
      await page.waitForTimeout(1500);
      await page.screenshot({ path: shots.title });
    });
    await check('a tap on the title leads to the stage menu', async () => {
      await tapThroughTitle(player);
      await player.waitFor('the stage menu', () => menuAtRest(player), 60);
      await page.screenshot({ path: shots.menu });
      await player.expectBackdropAt({ x: PHONE.width / 2, y: PHONE.height - 4 }, 'the floor below the stage cards');
    });
    let firstVisit = {};
    await check('the rest of the files arrive while the title and menu play', async () => {
      await player.waitFor('every file', async () => (await player.status()).allFiles, 120);
      await page.waitForTimeout(500);
      firstVisit = byFile(sentBytes);
      await cdp.send('Network.emulateNetworkConditions', { ...phoneNetwork, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    });
    await check('stage 0 is played to its end with touches only (pull, turn, pinch, carry)', () => playStage0(player, shots));
    await check('the completed stage is stored', () => waitForStoredSave(player));
    await check('after a reload the stage is marked complete', async () => {
      await page.reload();
      await tapThroughTitle(player);
      await player.waitFor('the stage menu', () => menuAtRest(player), 60);
      await player.waitFor('the completed mark', () => player.shown('Panel_Select_0/Btn_Easy/Img_Completed'), 10);
    });
    await check('with the network off a reload still reaches the menu', async () => {
      await player.waitFor('the service worker to control the page',
        () => page.evaluate(() => navigator.serviceWorker.ready.then(() => !!navigator.serviceWorker.controller)), 30);
      await context.setOffline(true);
      await page.reload();
      await tapThroughTitle(player);
      await player.waitFor('the stage menu offline', () => menuAtRest(player), 60);
      await context.setOffline(false);
    });
    await check('a page opened at a desktop window\'s size draws at that size and answers the mouse', async () => {
      const desktop = await context.newPage();
      try {
        await desktop.setViewportSize({ width: 1280, height: 720 });
        const looker = new Player(desktop, null);
        await desktop.goto(url);
        await looker.waitFor('the title', () => looker.shown('UI Canvas/TitleManager/Txt_Tap'), 60);
        const canvas = await desktop.evaluate(() => { const c = document.getElementById('canvas'); return { w: c.width, h: c.height }; });
        if (canvas.w !== 1280 || canvas.h !== 720) throw new Error(`the canvas draws ${canvas.w}x${canvas.h} pixels in a 1280x720 window`);
        const tap = await looker.where('UI Canvas/TitleManager/Txt_Tap');
        if (!(tap.centre.x > 0 && tap.centre.x < 1280 && tap.centre.y > 0 && tap.centre.y < 720)) throw new Error('the title\'s tap text is off the window');
        await desktop.waitForTimeout(1500);
        await desktop.screenshot({ path: path.join(out, 'title-1280x720.png') });
        await looker.waitFor('the title to leave', async () => {
          if (!(await looker.shown('UI Canvas/TitleManager/Txt_Tap'))) return true;
          const at = await looker.where('UI Canvas/TitleManager/Txt_Tap');
          await desktop.mouse.click(at.centre.x, at.centre.y);
          await desktop.waitForTimeout(700);
          return !(await looker.shown('UI Canvas/TitleManager/Txt_Tap'));
        }, 60);
        await looker.waitFor('the stage menu', async () => (await looker.status()).scene === 'scPuzzle' && (await looker.shown('UI Canvas/Panel_Menu')), 60);
      } finally {
        await desktop.close().catch(() => {});
      }
    });
    await check('a tap on the title before the game\'s files are in shows the title\'s dinosaur until they are',
      () => waitForFilesOnTheTitlesPictures(url, out));
    const all = firstVisit;
    const sum = (o) => Object.values(o).reduce((a, b) => a + b, 0);
    const report = { beforeTitle: sum(titleBytes), total: sum(all), beforeTitleFiles: titleBytes, files: all };
    fs.writeFileSync(path.join(out, 'downloads.json'), JSON.stringify(report, null, 2));
    results.push(`downloads: ${(report.beforeTitle / 1e6).toFixed(2)} MB before the title, ${(report.total / 1e6).toFixed(2)} MB in all (gzip, first visit)`);
  } catch {
    // reported below
  } finally {
    closing = true;
    fs.writeFileSync(path.join(out, 'console.log'), log.join('\n') + '\n');
    await context.close().catch(() => {});
    server.kill();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  void closing;
  for (const line of results) console.log(line);
  const passed = results.filter((l) => l.startsWith('ok:')).length;
  console.log(`browser: ${passed} passed, ${failures} failed`);
  process.exit(failures ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
