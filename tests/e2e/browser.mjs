// What the browser tests share: the page served on 127.0.0.1, headless Chromium with a phone's
// screen and touch, read-outs of the game (window.laptown), and waits on the game's own progress.
//
// No wait here is bounded by the clock: a machine that runs the page slowly only takes longer. A
// wait on the game gives up after a number of the game's frames (`until`); waits on the browser
// alone (a page loading, a sound starting) are bounded only by the tests' guard against a browser
// that hangs.
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from '../../app/web/serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repo = path.resolve(here, '../..');
export const pageDir = process.env.LAPTOWN_WEB_PAGE || path.join(repo, 'build-web/page');

function chromiumPath() {
  if (process.env.LAPTOWN_CHROMIUM) return process.env.LAPTOWN_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch { /* next */ }
  }
  throw new Error('no chromium on PATH: install it (apt-get install chromium) or set LAPTOWN_CHROMIUM');
}

export const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// How Chromium is started for the tests (and for a persistent profile, launchPersistentContext).
export function launchOptions() {
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update',
    '--disable-sync'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');  // Chromium refuses to run its sandbox as root
  return { executablePath: chromiumPath(), args };
}

// A server of a test's own, for one that watches what is asked of it (`requests`: one entry per
// answer, {method, path, status, encoding, bytes}), serves another release (server.setRoot) or
// goes away (stop: the network is gone).
export async function ownServer(dir = pageDir, options = {}) {
  const requests = [];
  const server = await serve(dir, { ...options, log: (r) => requests.push(r) });
  return {
    server,
    requests,
    url: `http://127.0.0.1:${server.address().port}/`,
    stop: () => new Promise((resolve) => {
      if (!server.listening) { resolve(); return; }
      server.close(() => resolve());
      server.closeAllConnections();
    }),
  };
}

// A phone on a 3G-like link with a slower CPU: 150 ms latency, 1.6 Mbit/s each way, the CPU 4
// times slower. Applies to the page's own requests (the service worker's are not slowed).
export const kSlowPhone = { latencyMs: 150, bitsPerSecond: 1.6e6, cpuSlowdown: 4 };
export async function slowPhone(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', {
    offline: false, latency: kSlowPhone.latencyMs,
    downloadThroughput: kSlowPhone.bitsPerSecond / 8, uploadThroughput: kSlowPhone.bitsPerSecond / 8,
  });
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: kSlowPhone.cpuSlowdown });
  return cdp;
}

// One browser and one server for a test file; each test takes a fresh context (empty storage).
export async function start() {
  const server = await serve(pageDir);
  const browser = await chromium.launch(launchOptions());
  const url = `http://127.0.0.1:${server.address().port}/`;
  return {
    url,
    browser,
    // A page in a fresh context (empty storage), or another tab of a context given.
    async page(options = {}, context = null) {
      if (!context) {
        context = await browser.newContext({ ...phone, ...options });
        context.setDefaultTimeout(0);  // no clock on any wait: see above
      }
      const page = await context.newPage();
      page.consoleLines = [];
      page.errors = [];
      page.on('console', (m) => page.consoleLines.push(`${m.type()}: ${m.text()}`));
      page.on('pageerror', (e) => page.errors.push(e.message));
      return page;
    },
    async stop() {
      await browser.close();
      await new Promise((r) => server.close(r));
    },
  };
}

// How long a test may take before it counts as a hung browser: far beyond what the slowest machine
// needs (each test takes seconds), so it never judges a machine's speed.
export const kHungBrowser = { timeout: 15 * 60 * 1000 };

// Waits until the service worker has kept the page's release and controls the page.
export function controlled(page) {
  return page.waitForFunction(() => navigator.serviceWorker.controller !== null);
}

// Waits for the first frame of the page now loading; fails with the page's message when it stops.
export async function firstFrame(page) {
  await page.waitForFunction(() => window.laptown && (window.laptown.firstFrameMs !== null || window.laptown.failed));
  const failed = await page.evaluate(() => window.laptown.failed);
  if (failed) throw new Error(`the page failed: ${failed}\n${page.consoleLines.join('\n')}`);
}

export const game = {
  store: (page) => page.evaluate(() => window.laptown.store()),
  scene: (page) => page.evaluate(() => window.laptown.scene()),
  frames: (page) => page.evaluate(() => window.laptown.frames()),
  // The state of each AudioContext emscripten's OpenAL opened (the page's AL global).
  audio: (page) => page.evaluate(() => (typeof AL === 'undefined' || !AL.contexts ? [] :
    Object.values(AL.contexts).filter((c) => c && c.audioCtx).map((c) => c.audioCtx.state))),
  stored: (page) => page.evaluate(() => {
    const text = localStorage.getItem('laptown.progress');
    return text === null ? null : JSON.parse(text);
  }),
};

// The integer values of the game's store ({"Money": {"int": 1200}} -> {Money: 1200}).
export function ints(store) {
  const out = {};
  for (const [key, value] of Object.entries(store)) if ('int' in value) out[key] = value.int;
  return out;
}

// Hides the page as a phone does when the player switches away (the game saves and pauses), and
// returns the store in memory and in localStorage at that moment, and the frame count.
export function hide(page) {
  return page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
    document.dispatchEvent(new Event('visibilitychange'));
    return { memory: window.laptown.store(), stored: JSON.parse(localStorage.getItem('laptown.progress')), frames: window.laptown.frames() };
  });
}

// Shows the page again after hide().
export function show(page) {
  return page.evaluate(() => {
    delete document.hidden;
    delete document.visibilityState;
    document.dispatchEvent(new Event('visibilitychange'));
  });
}

// Waits until `holds(arg)` is true in the page (a function of the page's own, so it reads
// window.laptown), checked once a browser frame, and fails with `what` when the game has run
// `frames` more frames without it, or the page has failed.
export async function until(page, what, holds, arg = null, frames = 1800) {
  const check = { source: holds.toString(), arg };
  const from = await game.frames(page);
  await page.waitForFunction(({ source, arg: a, limit }) => {
    const laptown = window.laptown;
    return Boolean((0, eval)(`(${source})`)(a)) || laptown.failed !== null || laptown.frames() >= limit;
  }, { ...check, limit: from + frames }, { polling: 'raf' });
  if (await page.evaluate(({ source, arg: a }) => Boolean((0, eval)(`(${source})`)(a)), check)) return;
  const failed = await page.evaluate(() => window.laptown.failed);
  throw new Error(failed ? `${what}: the page failed: ${failed}` : `${what}: not within ${frames} frames of the game`);
}

// Waits until the game has run `count` more frames.
export async function frames(page, count = 1) {
  const from = await game.frames(page);
  await until(page, `${count} frames`, (f) => window.laptown.frames() >= f, from + count, count + 1);
}

// Taps the centre of a UI object of the active scene once it is shown, as a finger would.
export async function tapUi(page, objectPath) {
  await until(page, `${objectPath} is shown`, (p) => window.laptown.uiCentre(p).active === true, objectPath);
  const { x, y } = await page.evaluate((p) => window.laptown.uiCentre(p), objectPath);
  await page.touchscreen.tap(x, y);
}
