// Plays the web build in Debian's Chromium (headless, software GL) on a
// 390x844 phone screen with touch, served by scripts/web-serve.py (the
// precompressed files). First the page's own screens: no WebGL 2, a failed
// download and its retry, the start screen into the samples menu and a demo
// whose labels show text, back to the menu and into the coloring game (a
// pinch, its Back button), the car scene driven by a finger held on its Gas
// pedal, and two fingers at once in the Controls course (one walks with the
// stick, the other taps Jump), and the runner's character running on its
// clips. Then a play: a drag that pans, a tap on each of the
// three triggers in order, the ending, the reload, with no console warnings;
// then the page is reloaded to check that saved preferences and the safe
// area come through, and once more with the server gone (offline play).
//
//   node tests/web/play.mjs [build/web] [--out DIR]
//
// Prints one line per check, the measurements, and "N passed, N failed".
import { spawn } from 'node:child_process';
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { decodePng } from './png.mjs';

const args = process.argv.slice(2);
const outAt = args.indexOf('--out');
const outDir = path.resolve(outAt >= 0 ? args[outAt + 1] : 'build/web-test');
const site = path.resolve(args.find((a, i) => !a.startsWith('--') && (outAt < 0 || i !== outAt + 1)) || 'build/web');
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
// CG_WEB_DPR: the device pixel ratio (3 like the phones of this size; the
// software renderer draws 9 times the pixels of 1x).
const W = 390, H = 844, DPR = Number(process.env.CG_WEB_DPR || 3);
// CG_WEB_SCALE: pins the drawing scale of the play (?scale=), to compare frame rates.
const PIN = Number(process.env.CG_WEB_SCALE || 0);

let passed = 0, failed = 0;
function check(ok, what, detail = '') {
  if (ok) ++passed; else ++failed;
  console.log(`${ok ? 'ok    ' : 'FAILED'} ${what}${detail ? ' (' + detail + ')' : ''}`);
  return ok;
}
const measured = {};

// The game's own server (scripts/web-serve.py) on the loopback interface, on a free port.
const repo = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
function serve(root) {
  const proc = spawn('python3', [path.join(repo, 'scripts/web-serve.py'), root, '127.0.0.1', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    proc.on('exit', code => reject(new Error(`scripts/web-serve.py exited (${code})`)));
    proc.stdout.once('data', d => {
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(String(d));
      if (!m) reject(new Error('scripts/web-serve.py said ' + d));
      resolve({ url: m[0], close: () => proc.kill() });
    });
  });
}
// Headers and body length of one request with an Accept-Encoding.
function head(url, encoding) {
  return new Promise((resolve, reject) => {
    http.get(url, { headers: { 'Accept-Encoding': encoding } }, res => {
      let n = 0;
      res.on('data', d => { n += d.length; });
      res.on('end', () => resolve({ encoding: res.headers['content-encoding'] || '', type: res.headers['content-type'], bytes: n }));
    }).on('error', reject);
  });
}

async function main() {
  for (const f of ['index.html', 'loader.js', 'sw.js', 'colorgame.js', 'colorgame.wasm', 'colorgame.data']) {
    if (!fs.existsSync(path.join(site, f))) throw new Error(`${site}/${f} is missing: run scripts/web first`);
  }
  fs.mkdirSync(outDir, { recursive: true });
  const server = await serve(site);
  const url = server.url;
  await compression(url);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'cg-web-test-'));
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    userDataDir: profile,
    protocolTimeout: 120000,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
           '--autoplay-policy=user-gesture-required', '--disable-background-timer-throttling',
           ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])],
  });
  // `log`: the console since the phase began; `all`: everything, for the file.
  const log = [], all = [];
  // Lines logged while a failure is provoked on purpose are not errors of the game.
  let provoking = false;
  try {
    const page = await browser.newPage();
    page.on('console', m => { const l = { at: Date.now(), type: m.type(), text: m.text(), provoked: provoking }; log.push(l); all.push(l); });
    page.on('pageerror', e => { const l = { at: Date.now(), type: 'error', text: 'PAGE ERROR ' + e.message, provoked: provoking }; log.push(l); all.push(l); });
    await page.emulate({
      userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36',
      viewport: { width: W, height: H, deviceScaleFactor: DPR, isMobile: true, hasTouch: true },
    });
    const phase = () => log.splice(0);
    phase(); await errorScreens(page, url, log, on => { provoking = on; });
    phase(); await samples(page, url, log);
    phase(); await carOnTouch(page, url, log);
    phase(); await runnerLimbs(page, url, log);
    phase(); await play(page, url, log);
    phase(); await reloadPage(page, log);
    phase(); await inspectorCorner(page, url, log);
    // Touches sent straight through the DevTools protocol come last: a later
    // single-finger press of the page's own touch API can read as a move of a
    // point the browser still holds from them.
    phase(); await twoFingers(page, url, log);
    phase(); await coloringFromMenu(page, log);
    phase(); await offline(page, server, log);
    const errors = all.filter(l => /^ERROR |PAGE ERROR|Uncaught|RuntimeError|abort/i.test(l.text) &&
                                   !/^Web: error screen/.test(l.text) && !l.provoked);
    check(errors.length === 0, 'no errors in the engine log or the page', errors.map(e => e.text).join(' | '));
  } finally {
    fs.writeFileSync(path.join(outDir, 'console.log'), all.map(l => l.text).join('\n') + '\n');
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// The server sends the precompressed copies, brotli first, the plain file to a client that takes neither.
async function compression(url) {
  const plain = await head(url + 'colorgame.wasm', 'identity');
  const br = await head(url + 'colorgame.wasm', 'gzip, deflate, br');
  const gz = await head(url + 'colorgame.data', 'gzip');
  const want = fs.existsSync(path.join(site, 'colorgame.wasm.br')) ? 'br' : 'gzip';
  check(plain.encoding === '' && br.encoding === want && gz.encoding === 'gzip' && br.type === 'application/wasm' &&
        br.bytes < plain.bytes / 2, 'the server sends the compressed files with their Content-Encoding',
        `wasm ${plain.bytes} B plain, ${br.bytes} B ${br.encoding}; data ${gz.encoding}`);
  measured.wasmBytes = br.bytes;
}

function lines(log, re) { return log.filter(l => re.test(l.text)); }

async function waitFor(what, fn, timeoutMs) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out after ${timeoutMs / 1000} s waiting for ${what}`);
    await new Promise(r => setTimeout(r, 50));
  }
}
const waitLog = (log, re, what, ms = 60000, count = 1) => waitFor(what, () => lines(log, re).length >= count, ms);
const gameTime = page => page.evaluate(() => Module.cgTime);
async function waitGameTime(page, t, what) {
  await waitFor(`${what} (game time ${t.toFixed(1)} s)`, async () => (await gameTime(page)) >= t, 240000);
}
async function point(page, name) {
  const s = await page.evaluate(n => Module.ccall('cg_screen_point', 'string', ['string'], [n]), name);
  if (!s) throw new Error(`no active object named '${name}' on screen`);
  const [x, y] = s.split(' ').map(Number);
  return { x, y };
}

// Colour measures of a screenshot: the share of strongly coloured pixels,
// over the screen or within a ring (CSS pixels) around a point.
async function shot(page, name) {
  const png = await page.screenshot({ type: 'png' });
  if (name) fs.writeFileSync(path.join(outDir, name), png);
  return decodePng(png);
}
function colourShare(img, within) {
  let n = 0, hit = 0;
  const s = img.width / W;
  for (let y = 0; y < img.height; y += 3) {
    for (let x = 0; x < img.width; x += 3) {
      if (within && !within(x / s, y / s)) continue;
      const i = (y * img.width + x) * 4, p = img.rgba;
      ++n;
      if (Math.max(p[i], p[i + 1], p[i + 2]) - Math.min(p[i], p[i + 1], p[i + 2]) > 50) ++hit;
    }
  }
  return n ? hit / n : 0;
}
const ring = (c, r0, r1) => (x, y) => { const d = Math.hypot(x - c.x, y - c.y); return d >= r0 && d <= r1; };
const pct = v => (100 * v).toFixed(1) + '%';
// The drawing scale of a "Web: screen" line.
const drawnAt = text => Number((/drawn at ([\d.]+)x/.exec(text) || [])[1] || 0);


const visible = (page, sel) => page.$eval(sel, e => !e.hidden);
// Waits for the start screen and taps one of its buttons.
async function startScreen(page, log, button) {
  await waitLog(log, /^Web: start screen/, 'the start screen', 60000);
  await page.tap(button);
}

// The share of "ink" pixels (far from the box's most common colour) in a
// box of CSS pixels around a point: text draws some, a blank label none.
function inkShare(img, c, halfW, halfH) {
  const s = img.width / W, p = img.rgba, count = new Map(), px = [];
  for (let y = Math.round((c.y - halfH) * s); y < (c.y + halfH) * s; ++y) {
    for (let x = Math.round((c.x - halfW) * s); x < (c.x + halfW) * s; ++x) {
      const i = (y * img.width + x) * 4, key = (p[i] >> 4) << 8 | (p[i + 1] >> 4) << 4 | p[i + 2] >> 4;
      count.set(key, (count.get(key) || 0) + 1);
      px.push(i);
    }
  }
  const bg = [...count.entries()].sort((a, b) => b[1] - a[1])[0][0];
  const bgRgb = [(bg >> 8) * 16 + 8, ((bg >> 4) & 15) * 16 + 8, (bg & 15) * 16 + 8];
  const ink = px.filter(i => Math.abs(p[i] - bgRgb[0]) + Math.abs(p[i + 1] - bgRgb[1]) + Math.abs(p[i + 2] - bgRgb[2]) > 120).length;
  return ink / px.length;
}

// No WebGL 2, a download that fails and its retry, a game that cannot start;
// it ends on the start screen pinned at 3x, for the pixel checks that follow.
async function errorScreens(page, url, log, provoke) {
  let asked = false;
  const onRequest = r => { if (/colorgame\.(wasm|data)$/.test(new URL(r.url()).pathname)) asked = true; };
  page.on('request', onRequest);
  await page.goto(url + '?webgl=0', { waitUntil: 'load', timeout: 60000 });
  await waitLog(log, /^Web: error screen: webgl/, 'the no-WebGL screen', 10000);
  page.off('request', onRequest);
  const title = await page.$eval('#cg-error-title', e => e.textContent);
  check((await visible(page, '#cg-error')) && /cannot show the game/.test(title) && !asked &&
        (await page.$eval('#cg-error-action', e => e.hidden)),
        'without WebGL 2 the page says so, offers no retry and downloads nothing', title);

  await page.setRequestInterception(true);
  let failed = 0;
  // The data fails after a while, so the loading screen shows first.
  const intercept = r => {
    if (!failed && /colorgame\.data$/.test(new URL(r.url()).pathname)) {
      ++failed;
      setTimeout(() => r.abort('connectionreset'), 1500);
    } else {
      r.continue();
    }
  };
  page.on('request', intercept);
  await page.goto(url + '?scale=3', { waitUntil: 'domcontentloaded', timeout: 60000 });
  const loading = await waitFor('the loading screen with progress', () => page.evaluate(() => {
    const t = document.getElementById('cg-loading-text').textContent, m = /^Loading the game… (\d+)% \([\d.]+ of [\d.]+ MB\)$/.exec(t);
    return !document.getElementById('cg-loading').hidden && m && Number(m[1]) > 0 ? t : '';
  }), 10000);
  check(true, 'the loading screen shows progress over the whole download', loading);
  await waitLog(log, /^Web: error screen: download/, 'the download error screen', 30000);
  const text = await page.$eval('#cg-error-title', e => e.textContent);
  await page.tap('#cg-error-action');
  await waitLog(log, /^Web: start screen/, 'the start screen after the retry', 60000);
  const bar = await page.$eval('#cg-bar-fill', e => e.style.width);
  check(failed === 1 && /could not be downloaded/.test(text) && parseFloat(bar) === 100,
        'a failed download says so, and its retry loads the game', `"${text}", progress bar at ${bar} after the retry`);
  page.off('request', intercept);
  await page.setRequestInterception(false);

  // (Last: its page registers the service worker, which would answer the failing download.)
  // A scene that is not there: the game cannot start, and the page says so.
  provoke(true);
  await page.goto(url + '?scene=no_such_scene', { waitUntil: 'load', timeout: 60000 });
  await waitLog(log, /^Web: error screen: stopped/, 'the game-stopped screen', 60000);
  provoke(false);
  const stopped = await page.$eval('#cg-error-title', e => e.textContent);
  const reload = await page.$eval('#cg-error-action', e => e.hidden ? '' : e.textContent);
  check(stopped === 'The game stopped' && reload === 'Reload' &&
        lines(log, /no such scene file: no_such_scene|--scene 'no_such_scene'/).length > 0,
        'a game that cannot start says so and offers a reload', `"${stopped}", button "${reload}"`);

  const starts = lines(log, /^Web: start screen/).length;
  await page.goto(url + '?scale=3', { waitUntil: 'load', timeout: 60000 });
  await waitLog(log, /^Web: start screen/, 'the start screen again', 60000, starts + 1);
}

// The start screen leads to the samples menu, and the menu to a demo; their labels show text.
async function samples(page, url, log) {
  await page.tap('#cg-samples');
  await waitLog(log, /Scene loaded: Samples/, 'the samples menu');
  await waitGameTime(page, (await gameTime(page)) + 0.5, 'the samples menu to settle');
  const menu = await shot(page, 'samples.png');
  const heading = inkShare(menu, await point(page, 'Heading'), 80, 14);
  const label = inkShare(menu, await point(page, 'Label'), 60, 10);
  check(heading > 0.04 && label > 0.04, 'the samples menu shows its labels in text',
        `ink: heading ${pct(heading)}, first button ${pct(label)}`);
  const widgets = await point(page, 'WidgetsButton');
  await page.touchscreen.tap(widgets.x, widgets.y);
  await waitLog(log, /Scene loaded: Widgets/, 'the widgets demo');
  await waitGameTime(page, (await gameTime(page)) + 0.5, 'the demo to settle');
  const demo = await shot(page, 'widgets.png');
  const title = inkShare(demo, await point(page, 'Heading'), 80, 14);
  check(title > 0.04, 'a demo from the menu shows its labels in text', `ink: heading ${pct(title)}`);
  const screen = lines(log, /^INFO Web: screen /).pop();
  check(screen && screen.text.includes(`at ${DPR}x, drawn at ${DPR}x (${W * DPR}x${H * DPR}, pinned)`),
        '?scale= pins the drawing resolution', screen && screen.text);
}

// From the demo back to the menu, and on to the coloring game: two fingers
// spreading zoom its view in, and its Back button (there only when the menu
// opened it) leads back to the menu.
async function coloringFromMenu(page, log) {
  const tapAndWait = async (name, re, what) => {
    const count = lines(log, re).length;
    const p = await point(page, name);
    await page.touchscreen.tap(p.x, p.y);
    await waitLog(log, re, what, 20000, count + 1);
    await waitGameTime(page, (await gameTime(page)) + 0.5, `${what} to settle`);
  };
  await tapAndWait('Back', /Scene loaded: Samples/, 'the menu from the demo');
  await tapAndWait('ColoringgameButton', /Scene loaded: Coloring \(build index 1\)/, 'the coloring game from the menu');
  const span = async () => {
    const a = await point(page, 'Trigger0'), b = await point(page, 'Trigger1');
    return Math.hypot(a.x - b.x, a.y - b.y);
  };
  const before = await span();
  // Two touch points at once (page.touchscreen drives one): the browser's own touch events.
  const cdp = await page.target().createCDPSession();
  const c = { x: W / 2, y: H / 2 };
  const fingers = d => [{ x: c.x - d, y: c.y, id: 3 }, { x: c.x + d, y: c.y, id: 4 }];  // not the ids twoFingers used
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: fingers(40) });
  for (let i = 1; i <= 8; ++i) {
    await new Promise(r => setTimeout(r, 30));
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: fingers(40 + 5 * i) });
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
  await waitGameTime(page, (await gameTime(page)) + 0.3, 'the end of the pinch');
  const after = await span();
  // Fingers 80 -> 160 px apart: the view halves, from size 10 down to 5 (the lower limit is 3).
  check(after > before * 1.6 && after < before * 2.4, 'two fingers spreading zoom the coloring view in',
        `Trigger0 to Trigger1: ${before.toFixed(1)} -> ${after.toFixed(1)} px`);
  await tapAndWait('Back', /Scene loaded: Samples/, 'the menu from the coloring game');
  check(true, 'the coloring game opened from the menu has a Back button that leads to the menu');
}

// The car scene on touch alone: a finger held on the Gas pedal drives it off
// (the chase camera's view of the track moves); left alone it stays put.
async function carOnTouch(page, url, log) {
  await page.goto(url + '?scene=car', { waitUntil: 'load', timeout: 60000 });
  await waitLog(log, /Scene loaded: Car/, 'the car scene');
  await waitGameTime(page, (await gameTime(page)) + 1.5, 'the car to settle on its wheels');
  const rest0 = await shot(page, '');
  await waitGameTime(page, (await gameTime(page)) + 0.5, 'the car at rest');
  const rest1 = await shot(page, 'car-rest.png');
  const gas = await point(page, 'Gas');
  await page.touchscreen.touchStart(gas.x, gas.y);
  await waitGameTime(page, (await gameTime(page)) + 2.5, 'the car on the gas');
  const driven = await shot(page, 'car-gas.png');
  await page.touchscreen.touchEnd();
  const idle = changedShare(rest0, rest1), moved = changedShare(rest1, driven);
  check(idle < 0.03 && moved > 0.15, 'a finger held on Gas drives the car off',
        `changed: ${pct(idle)} at rest, ${pct(moved)} after 2.5 s on the gas`);
}

// The Controls course with two fingers: one holds the stick over to the right,
// the other taps Jump meanwhile; the character walks on and jumps. Touch points
// go through the DevTools protocol, which takes several at once (each event
// lists the points down after it; the points it leaves out lift).
async function twoFingers(page, url, log) {
  await page.goto(url + '?scene=controls' + (PIN ? `&scale=${PIN}` : ''), { waitUntil: 'load', timeout: 60000 });
  await waitLog(log, /Scene loaded: Controls/, 'the controls course');
  await waitGameTime(page, (await gameTime(page)) + 1.0, 'the character to land');
  const where = async () => {
    const s = await page.evaluate(() => Module.ccall('cg_world_position', 'string', ['string'], ['Player']));
    if (!s) throw new Error('no active object named Player');
    const [x, y, z] = s.split(' ').map(Number);
    return { x, y, z };
  };
  const stick = await point(page, 'Joystick'), jump = await point(page, 'JumpButton');
  const cdp = await page.target().createCDPSession();
  const touch = (type, touchPoints) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
  const start = await where();
  const thumb = { x: stick.x, y: stick.y, id: 1 };
  await touch('touchStart', [thumb]);
  thumb.x += 55;  // most of the way to the rim (the stick is about 130 CSS pixels across)
  await touch('touchMove', [thumb]);
  await waitGameTime(page, (await gameTime(page)) + 0.6, 'the walk to start');
  const before = await where();
  await touch('touchStart', [thumb, { x: jump.x, y: jump.y, id: 2 }]);
  await waitGameTime(page, (await gameTime(page)) + 0.1, 'the press on Jump');
  // The second finger lifts and the thumb stays: an end event takes no points, so a
  // move that lists only the thumb releases the other.
  await touch('touchMove', [thumb]);
  let top = before.y;
  const until = (await gameTime(page)) + 0.8;
  while ((await gameTime(page)) < until) top = Math.max(top, (await where()).y);
  const after = await where();
  await touch('touchEnd', []);
  await shot(page, 'two-fingers.png');
  check(before.x - start.x > 0.3 && after.x - before.x > 0.5 && top - before.y > 0.4,
        'two fingers in the Controls course: the stick walks and Jump jumps at the same time',
        `walked ${(before.x - start.x).toFixed(2)} then ${(after.x - before.x).toFixed(2)} to the right, rose ${(top - before.y).toFixed(2)}`);
}

// The runner's character runs on its own clips: with the stick held up, a
// foot, measured from the hips, is somewhere else 0.3 s later (half a stride).
async function runnerLimbs(page, url, log) {
  await page.goto(url + '?scene=runner' + (PIN ? `&scale=${PIN}` : ''), { waitUntil: 'load', timeout: 60000 });
  await waitLog(log, /Scene loaded: Runner/, 'the runner');
  await waitGameTime(page, (await gameTime(page)) + 0.5, 'the runner to settle');
  const at = async name => {
    const s = await page.evaluate(n => Module.ccall('cg_world_position', 'string', ['string'], [n]), name);
    if (!s) throw new Error(`no active object named ${name}`);
    const [x, y, z] = s.split(' ').map(Number);
    return { x, y, z };
  };
  const foot = async () => {
    const [f, h] = [await at('LeftFoot'), await at('Hips')];
    return { x: f.x - h.x, y: f.y - h.y, z: f.z - h.z };
  };
  // The runner stands until the stick sends it on: a finger holds it up.
  const stick = await point(page, 'Joystick');
  await page.touchscreen.touchStart(stick.x, stick.y);
  for (let i = 1; i <= 5; ++i) await page.touchscreen.touchMove(stick.x, stick.y - 10 * i);
  await waitGameTime(page, (await gameTime(page)) + 1.0, 'the run to start');
  const a = await foot();
  await waitGameTime(page, (await gameTime(page)) + 0.3, 'half a stride');
  const b = await foot();
  await page.touchscreen.touchEnd();
  const d = Math.hypot(a.x - b.x, a.y - b.y, a.z - b.z);
  await shot(page, 'runner-limbs.png');
  check(d > 0.15, 'the runner\'s character animates: its foot moves against its hips within 0.3 s',
        `the left foot moved ${d.toFixed(2)} units`);
}

// The server is gone: the stored build still starts and plays.
async function offline(page, server, log) {
  const stored = await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    for (let i = 0; i < 200; ++i) {
      const names = await caches.keys();
      for (const n of names) if (await (await caches.open(n)).match('colorgame.data')) return n;
      await new Promise(r => setTimeout(r, 100));
    }
    return '';
  });
  server.close();
  await new Promise(r => setTimeout(r, 300));
  // The page itself (the phase before may have left a ?scene= address, which skips the start screen).
  await page.goto(server.url, { waitUntil: 'load', timeout: 60000 });
  await startScreen(page, log, '#cg-play');
  await waitLog(log, /^Web: first frame/, 'the first frame offline', 60000);
  await waitLog(log, /Scene loaded: Coloring/, 'the coloring scene offline', 60000);
  check(stored !== '', 'the game plays offline after a first visit', `stored as ${stored}`);
}

async function play(page, url, log) {
  const t0 = Date.now();
  await page.goto(url + (PIN ? `?scale=${PIN}` : ''), { waitUntil: 'load', timeout: 60000 });
  await startScreen(page, log, '#cg-play');
  await waitLog(log, /^Web: first frame/, 'the first frame');
  measured.firstFrameMs = Math.round(await page.evaluate(() => Module.cgFirstFrameMs));
  measured.loadWallMs = Date.now() - t0;
  check(lines(log, /^INFO Scene loaded: Startup \(build index 0\)/).length === 1, 'the start-up scene loads');
  await waitLog(log, /Scene loaded: Coloring \(build index 1\)/, 'the coloring scene');
  const start = await gameTime(page);
  const screen = lines(log, /^INFO Web: screen /).pop();
  const k = screen ? drawnAt(screen.text) : 0;
  check(screen && k >= 1 && k <= DPR && screen.text.includes(`screen ${W * DPR}x${H * DPR} at ${DPR}x, drawn at ${k}x (${Math.round(W * k)}x${Math.round(H * k)}${PIN ? ', pinned' : ''}), portrait, safe area x=0 y=0 w=${W * DPR} h=${H * DPR}, touch`),
        'the canvas fills the phone screen, drawn at a scale for the device, as a touch device', screen && screen.text);

  // Sound waits for the first touch (browsers allow audio only after a gesture).
  const audioState = () => page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none');
  // Headless Chromium lets pages play at once; hold the sound back the way a
  // phone's browser does, so the first touch has to start it.
  const audioAtLoad = await audioState();
  await page.evaluate(() => Module.SDL2.audioContext.suspend());
  check(audioAtLoad !== 'none' && (await audioState()) === 'suspended', 'the game has sound, held until a touch',
        `audio ${audioAtLoad} at load`);

  // A drag from the middle moves the picture with the finger.
  await waitGameTime(page, start + 0.4, 'the scene to settle');
  const noBack = await page.evaluate(() => Module.ccall('cg_screen_point', 'string', ['string'], ['Back']));
  check(noBack === '', 'started on its own, the coloring game has no Back button', noBack && `Back at ${noBack}`);
  const before = await point(page, 'Trigger0');
  const from = { x: W / 2, y: H * 0.62 }, by = { x: -60, y: -45 };
  const drag = async (from, by) => {
    await page.touchscreen.touchStart(from.x, from.y);
    for (let i = 1; i <= 8; ++i) {
      await page.touchscreen.touchMove(from.x + (by.x * i) / 8, from.y + (by.y * i) / 8);
      await new Promise(r => setTimeout(r, 30));
    }
    await page.touchscreen.touchEnd();
    await waitGameTime(page, (await gameTime(page)) + 0.2, 'the end of the drag');
  };
  await drag(from, by);
  const after = await point(page, 'Trigger0');
  const moved = { x: after.x - before.x, y: after.y - before.y };
  check(Math.hypot(moved.x, moved.y) > 15 && moved.x * by.x + moved.y * by.y > 0, 'a drag pans the picture',
        `Trigger0 moved ${moved.x.toFixed(1)}, ${moved.y.toFixed(1)} for a drag of ${by.x}, ${by.y}`);
  // And back, so that every trigger is on the screen again.
  await drag({ x: from.x + by.x, y: from.y + by.y }, { x: -by.x, y: -by.y });
  const back = await point(page, 'Trigger0');
  check(Math.hypot(back.x - before.x, back.y - before.y) < 3, 'dragging back pans the picture back',
        `Trigger0 is ${(back.x - before.x).toFixed(1)}, ${(back.y - before.y).toFixed(1)} off its place`);

  // The three triggers, in order, each after its hint shows: 1, 6 and 11 s
  // in, and at least 5 s after the tap before (the next hint comes 4 s later).
  let share = colourShare(await shot(page, 'before.png'));
  const tapAt = [1, 6, 11];
  let lastTap = 0;
  for (let i = 0; i < 3; ++i) {
    await waitGameTime(page, Math.max(start + tapAt[i], i ? lastTap + 5 : 0), `the hint of Trigger${i}`);
    const p = await point(page, `Trigger${i}`);
    const img0 = await shot(page);
    const near0 = colourShare(img0, ring(p, 28, 60));
    const f0 = await page.evaluate(() => Module.cgFrames), w0 = Date.now();
    await page.touchscreen.tap(p.x, p.y);
    lastTap = await gameTime(page);
    await waitGameTime(page, lastTap + 2.5, `the reveal of Trigger${i}`);
    if (i === 0) {
      measured.revealFps = ((await page.evaluate(() => Module.cgFrames)) - f0) / ((Date.now() - w0) / 1000);
      measured.revealScale = await page.evaluate(() => Module.cgScale);
    }
    const img = await shot(page, `reveal${i}.png`);
    const near = colourShare(img, ring(await point(page, `Trigger${i}`), 28, 60)), all = colourShare(img);
    check(near > 0.5 && near > near0 + 0.3 && all > share + 0.03, `a tap on Trigger${i} reveals its part in colour`,
          `around it ${pct(near0)} -> ${pct(near)}, whole screen ${pct(share)} -> ${pct(all)}`);
    share = all;
  }
  check((await audioState()) === 'running', 'the first touch starts the sound', `audio ${await audioState()}`);

  // The ending: the whole picture in colour.
  await waitGameTime(page, lastTap + 8, 'the ending');
  const end = colourShare(await shot(page, 'phone.png'));
  check(end > 0.5 && end > share + 0.2, 'the ending shows the whole picture in colour', `${pct(end)} of the screen in colour`);

  // Fifteen seconds after the last tap the scene starts again, grey.
  await waitGameTime(page, lastTap + 15.5, 'the reload');
  await waitLog(log, /Scene loaded: Coloring \(build index 1\)/, 'the reload of the coloring scene', 10000, 2);
  const reloadedAt = await gameTime(page);
  check(Math.abs(reloadedAt - lastTap - 15) < 1.0, 'the scene reloads 15 s after the last tap',
        `after ${(reloadedAt - lastTap).toFixed(2)} s`);
  await waitGameTime(page, reloadedAt + 0.5, 'the reloaded scene');
  const again = colourShare(await shot(page, 'reloaded.png'));
  check(again < end - 0.3, 'the reloaded scene is grey again', `${pct(again)} of the screen in colour`);

  // SDL's web audio is a ScriptProcessorNode, which Chromium calls deprecated once, when the sound opens.
  const warnings = log.filter(l => (l.type === 'warn' || l.type === 'warning' || /^WARNING |clientWaitSync/.test(l.text)) &&
                                   !/^The ScriptProcessorNode is deprecated/.test(l.text));
  check(warnings.length === 0, 'no console warnings during a play', warnings.slice(0, 3).map(l => l.text).join(' | '));

  // Turning the phone: the engine gets the landscape screen.
  await page.setViewport({ width: H, height: W, deviceScaleFactor: DPR, isMobile: true, hasTouch: true, isLandscape: true });
  await waitLog(log, new RegExp(`^INFO Web: screen ${H * DPR}x${W * DPR} at ${DPR}x, drawn at [\\d.]+x \\(\\d+x\\d+(, pinned)?\\), landscape`), 'the landscape screen', 10000);
  await page.setViewport({ width: W, height: H, deviceScaleFactor: DPR, isMobile: true, hasTouch: true });
  await waitLog(log, new RegExp(`^INFO Web: screen ${W * DPR}x${H * DPR} at ${DPR}x, drawn at [\\d.]+x \\(\\d+x\\d+(, pinned)?\\), portrait`), 'the portrait screen', 10000, 2);
  check(true, 'an orientation change resizes the game');

  // Hidden: no frames; visible again: the game goes on.
  const other = await page.browser().newPage();
  await other.bringToFront();
  await waitLog(log, /^INFO Web: paused \(page hidden\)/, 'the pause of a hidden page', 10000);
  const f0 = await page.evaluate(() => Module.cgFrames);
  await new Promise(r => setTimeout(r, 500));
  const f1 = await page.evaluate(() => Module.cgFrames);
  const hiddenAudio = await audioState();
  await page.bringToFront();
  await other.close();
  await waitLog(log, /^INFO Web: resumed/, 'the resume of a visible page', 10000);
  check(f1 === f0 && hiddenAudio === 'suspended', 'a hidden page draws no frames and plays no sound',
        `${f1 - f0} frames while hidden, audio ${hiddenAudio}`);
  await waitFor('the sound to go on', async () => (await audioState()) === 'running', 10000);

  // A saved preference, written through the engine's atomic write.
  const runs = await page.evaluate(() => Module.ccall('cg_prefs_get_int', 'number', ['string', 'number'], ['WebTest.Runs', 0]));
  const persisted = await page.evaluate(() => Module.cgPersisted);
  const ok = await page.evaluate(v => Module.ccall('cg_prefs_set_int', 'number', ['string', 'number'], ['WebTest.Runs', v]), runs + 1);
  check(ok === 1, 'a preference saves');
  await waitFor('the save to reach IndexedDB', () => page.evaluate(n => Module.cgPersisted > n, persisted), 10000);
  page.cgExpectRuns = runs + 1;
}

async function reloadPage(page, log) {
  // The reloaded page also reports a notch and a home indicator.
  await page.evaluateOnNewDocument(() => {
    document.addEventListener('DOMContentLoaded', () => {
      const s = document.createElement('style');
      s.textContent = '#cg-safe-area { padding: 47px 0 34px 0 !important; }';
      document.head.appendChild(s);
    });
  });
  const mark = log.length;
  await page.reload({ waitUntil: 'load', timeout: 60000 });
  await waitFor('the start screen after the page reload', () => log.slice(mark).some(l => /^Web: start screen/.test(l.text)), 60000);
  await page.tap('#cg-play');
  await waitFor('the first frame after the page reload', () => log.slice(mark).some(l => /^Web: first frame/.test(l.text)), 60000);
  const runs = await page.evaluate(() => Module.ccall('cg_prefs_get_int', 'number', ['string', 'number'], ['WebTest.Runs', -1]));
  check(runs === page.cgExpectRuns, 'a saved preference is there after the page reload', `read ${runs}, saved ${page.cgExpectRuns}`);
  const got = log.slice(mark).filter(l => /^INFO Web: screen /.test(l.text)).pop();
  const k = DPR;  // the safe area is in device pixels at every drawing scale
  const want = `safe area x=0 y=${Math.round(34 * k)} w=${Math.round(W * k)} h=${Math.round(H * k) - Math.round(47 * k) - Math.round(34 * k)}`;
  check(got && got.text.includes(want), 'the safe area comes from env(safe-area-inset-*)', got ? got.text : 'no screen line');
}

// The share of pixels that differ between two shots within a box of CSS pixels
// (the whole screen without one).
function changedShare(a, b, box = { x0: 0, y0: 0, x1: W, y1: H }) {
  const s = a.width / W;
  let n = 0, changed = 0;
  for (let y = Math.max(0, Math.round(box.y0 * s)); y < Math.min(a.height, box.y1 * s); y += 2) {
    for (let x = Math.max(0, Math.round(box.x0 * s)); x < Math.min(a.width, box.x1 * s); x += 2) {
      const i = (y * a.width + x) * 4;
      ++n;
      if (Math.abs(a.rgba[i] - b.rgba[i]) + Math.abs(a.rgba[i + 1] - b.rgba[i + 1]) + Math.abs(a.rgba[i + 2] - b.rgba[i + 2]) > 40) ++changed;
    }
  }
  return n ? changed / n : 0;
}

// The inspector's corner button on a phone: only with ?inspector=1, and a tap opens the overlay.
async function inspectorCorner(page, url, log) {
  // Where the button is (CSS pixels, top-left origin), from the engine's screen line: a
  // fingertip square (0.35 inch at 96 dpi per device pixel ratio, 48 pixels at least) 8 pixels
  // inside the safe area's top-right corner; the ImGui button is 8 pixels inside that.
  const corner = () => {
    const line = lines(log, /^INFO Web: screen /).pop();
    const k = line ? DPR : 0;  // the UI is in device pixels at every drawing scale
    const m = line && /safe area x=(\d+) y=(\d+) w=(\d+) h=(\d+)/.exec(line.text);
    if (!k || !m) throw new Error('no screen line with the drawing scale and the safe area');
    const [sx, sy, sw, sh] = m.slice(1).map(Number), size = Math.max(48, 96 * k * 0.35), screenH = Math.round(H * k);
    const left = sx + sw - size - 8, top = screenH - (sy + sh - 8);
    return { x0: (left + 8) / k, y0: (top + 8) / k, x1: (left + size - 8) / k, y1: (top + size - 8) / k };
  };
  // The same start of play without the parameter and with it, 0.5 s into the coloring scene.
  const playFor = async query => {
    const mark = log.length;
    await page.goto(url + query, { waitUntil: 'load', timeout: 60000 });
    await waitFor(`the start screen (${query || 'no parameter'})`, () => log.slice(mark).some(l => /^Web: start screen/.test(l.text)), 60000);
    await page.tap('#cg-play');
    await waitFor(`the coloring scene (${query || 'no parameter'})`, () => log.slice(mark).some(l => /Scene loaded: Coloring/.test(l.text)), 60000);
    await waitGameTime(page, (await gameTime(page)) + 0.5, 'the coloring scene to settle');
  };
  await playFor('');
  const plain = await shot(page, 'inspector-none.png');
  await playFor('?inspector=1');
  const box = corner();
  const withButton = await shot(page, 'inspector-button.png');
  const drawn = changedShare(plain, withButton, box);
  const elsewhere = changedShare(plain, withButton, { x0: 0, y0: H * 0.35, x1: W, y1: H * 0.65 });
  check(drawn > 0.3 && elsewhere < 0.05, 'with ?inspector=1 the corner button shows; without it the corner is the game\'s',
        `corner ${pct(drawn)} changed, the middle of the screen ${pct(elsewhere)}`);
  await page.touchscreen.tap((box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2);
  await waitGameTime(page, (await gameTime(page)) + 0.3, 'the overlay to open');
  const open = await shot(page, 'inspector-open.png');
  // The overlay's menu bar and its first windows take the top of the screen.
  const top = changedShare(withButton, open, { x0: 0, y0: 0, x1: W, y1: H * 0.25 });
  check(top > 0.2, 'a tap on the corner button opens the overlay', `top of the screen ${pct(top)} changed`);
}

const timer = setTimeout(() => { console.log('FAILED the browser test did not finish in 600 s'); process.exit(1); }, 600000);
try {
  await main();
} catch (e) {
  check(false, 'the browser test ran to its end', e.message);
}
clearTimeout(timer);
if (measured.firstFrameMs !== undefined) {
  console.log(`measured: first frame ${measured.firstFrameMs} ms after navigation, ` +
              `${measured.revealFps ? measured.revealFps.toFixed(1) : '?'} frames/s during the first reveal at ${DPR}x, ` +
              `drawn at ${measured.revealScale || '?'}x; wasm download ${measured.wasmBytes} B compressed`);
  fs.writeFileSync(path.join(outDir, 'measurements.json'), JSON.stringify(measured, null, 2) + '\n');
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
