// How the page reaches a phone: installable (manifest, icons, service worker), loaded on a slow
// phone network with every download started at once and compressed, opened again from the kept
// release without the network (a repeat visit, and offline), and moved to a newer release when the
// player taps the offer.
//
// Nothing here is judged by the clock: the first-frame times on the slow phone are printed (the
// figures for a loaded machine are in tests/e2e/measure.mjs); what is asserted is what the design
// guarantees whatever the machine's speed: the bytes sent, when each download started relative to
// the others, and what a repeat visit asks of the network (nothing).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { publish } from '../../app/web/publish.mjs';
import {
  start, ownServer, launchOptions, phone, pageDir, repo, firstFrame, controlled, game, ints, tapUi, until, frames, hide, show,
  slowPhone, kSlowPhone, kHungBrowser,
} from './browser.mjs';

let web;
before(async () => { web = await start(); });
after(async () => { await web?.stop(); });

// The files index.html has the page load: the game's three (preloaded) and the page's script.
function heavyFiles() {
  const index = fs.readFileSync(path.join(pageDir, 'index.html'), 'utf8');
  const files = [];
  for (const id of ['lt-wasm', 'lt-data', 'lt-code']) {
    const m = new RegExp(`<link id="${id}" rel="preload" href="([^"]+)"`).exec(index);
    assert.ok(m, `index.html preloads ${id}`);
    files.push(m[1]);
  }
  const script = /<script src="(page\.[0-9a-f]+\.js)"><\/script>/.exec(index);
  assert.ok(script, 'index.html loads the page script under its hashed name');
  return [...files, script[1]];
}

test('the page can be installed: a valid manifest, icons drawn from the game, a service worker in control', kHungBrowser, async () => {
  // Chromium does not install from a private window, which a fresh context is: a profile on disk.
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'laptown-profile-'));
  const context = await chromium.launchPersistentContext(profile, { ...launchOptions(), ...phone });
  try {
    context.setDefaultTimeout(0);
    const page = context.pages()[0] || await context.newPage();
    await page.goto(web.url);
    await firstFrame(page);
    await controlled(page);

    const manifest = await page.evaluate(async () => (await fetch('manifest.webmanifest')).json());
    assert.equal(manifest.name, 'laptown');
    assert.equal(manifest.short_name, 'laptown');
    assert.equal(manifest.display, 'standalone');
    assert.equal(manifest.orientation, 'portrait');
    assert.equal(new URL(manifest.start_url, web.url).href, web.url, 'it starts on the page itself');
    const themeMeta = await page.$eval('meta[name="theme-color"]', (m) => m.content);
    assert.equal(manifest.theme_color, themeMeta, 'the theme colour is the page\'s');
    assert.match(manifest.background_color, /^#[0-9a-f]{6}$/);
    for (const size of [192, 512]) {
      for (const purpose of ['any', 'maskable']) {
        assert.ok(manifest.icons.some((i) => i.sizes === `${size}x${size}` && i.purpose.split(' ').includes(purpose)),
          `an icon of ${size} px for ${purpose}`);
      }
    }
    // Each icon loads at its stated size, opaque to the corners as a maskable icon must be.
    for (const icon of manifest.icons) {
      const got = await page.evaluate(async (src) => {
        const bitmap = await createImageBitmap(await (await fetch(src)).blob());
        const c = new OffscreenCanvas(bitmap.width, bitmap.height);
        const g = c.getContext('2d');
        g.drawImage(bitmap, 0, 0);
        const corners = [[0, 0], [bitmap.width - 1, 0], [0, bitmap.height - 1], [bitmap.width - 1, bitmap.height - 1]];
        return { size: `${bitmap.width}x${bitmap.height}`, alpha: corners.map(([x, y]) => g.getImageData(x, y, 1, 1).data[3]) };
      }, icon.src);
      assert.equal(got.size, icon.sizes, `${icon.src} is ${icon.sizes}`);
      assert.deepEqual(got.alpha, [255, 255, 255, 255], `${icon.src} is opaque to its corners`);
    }
    // And Chromium's own verdict.
    const cdp = await context.newCDPSession(page);
    assert.deepEqual((await cdp.send('Page.getAppManifest')).errors, [], 'Chromium reads the manifest without complaint');
    assert.deepEqual((await cdp.send('Page.getInstallabilityErrors')).installabilityErrors, [], 'Chromium would install the page');
    const worker = await page.evaluate(async () => {
      const registration = await navigator.serviceWorker.ready;
      return { state: registration.active.state, script: new URL(registration.active.scriptURL).pathname };
    });
    assert.deepEqual(worker, { state: 'activated', script: '/sw.js' });
    assert.equal(await page.$eval('#update', (b) => b.hidden), true, 'the first release offers no update');
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
});

test('on a slow phone network every download starts at once and arrives compressed; a repeat visit asks the network for nothing', kHungBrowser, async () => {
  const site = await ownServer();
  try {
    const page = await web.page();
    await slowPhone(page);
    await page.goto(site.url);
    await firstFrame(page);
    const sent = [...site.requests];
    const first = await page.evaluate(() => window.laptown.firstFrameMs);

    // Each of the heavy files once (the loader takes what index.html preloaded), as its brotli copy.
    const heavy = heavyFiles();
    for (const name of heavy) {
      const answers = sent.filter((r) => r.path === `/${name}`);
      assert.equal(answers.length, 1, `${name} is asked for once before the first frame: ${JSON.stringify(answers)}`);
      assert.equal(answers[0].encoding, 'br', `${name} travels as brotli`);
      assert.equal(answers[0].bytes, fs.statSync(path.join(pageDir, `${name}.br`)).size, `${name}: all of its brotli copy`);
    }
    // The link moves 1.6 Mbit/s: what comes before the first frame fits in 2.5 s of it, which
    // leaves the rest of 4 s to the slower CPU.
    const bytes = sent.reduce((sum, r) => sum + r.bytes, 0);
    const budget = kSlowPhone.bitsPerSecond / 8 * 2.5;
    assert.ok(bytes <= budget, `${bytes} bytes before the first frame, over the link's budget of ${budget}`);
    // All at once: each heavy download starts before any of them has finished.
    const timing = await page.evaluate((names) => names.map((n) => {
      const e = performance.getEntriesByType('resource').find((r) => new URL(r.name).pathname === `/${n}`);
      return e ? { name: n, start: e.startTime, end: e.responseEnd } : { name: n };
    }), heavy);
    const firstDone = Math.min(...timing.map((t) => t.end));
    for (const t of timing) assert.ok(t.start < firstDone, `${t.name} starts (${t.start} ms) before the first download ends (${firstDone} ms)`);

    // A repeat visit on the same phone: everything from the kept release, nothing from the network
    // but the browser's look at sw.js for a newer release.
    await controlled(page);
    site.requests.length = 0;
    await page.goto(site.url);
    await firstFrame(page);
    const repeat = await page.evaluate(() => window.laptown.firstFrameMs);
    const asked = site.requests.filter((r) => r.path !== '/sw.js');
    assert.deepEqual(asked, [], 'the repeat visit asks the network for none of the page\'s files');
    console.log(`slow phone (${kSlowPhone.latencyMs} ms, ${kSlowPhone.bitsPerSecond / 1e6} Mbit/s, CPU /${kSlowPhone.cpuSlowdown}): ` +
      `first visit ${(bytes / 1024).toFixed(0)} KB, first frame at ${first.toFixed(0)} ms; repeat visit 0 KB, first frame at ${repeat.toFixed(0)} ms`);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  } finally {
    await site.stop();
  }
});

test('with the network gone, a reload opens the kept release and plays into the level', kHungBrowser, async () => {
  const site = await ownServer();
  const page = await web.page();
  try {
    await page.goto(site.url);
    await firstFrame(page);
    await controlled(page);
    const version = await page.evaluate(() => window.laptown.version);
    await page.context().setOffline(true);
    await site.stop();  // and the server gone too: nothing can come from it

    await page.reload();
    await firstFrame(page);
    assert.equal(await page.evaluate(() => window.laptown.version), version, 'the same release');
    assert.equal(await page.evaluate(() => navigator.onLine), false);
    await tapUi(page, 'Canvas/TapToStart');
    await until(page, 'the tap opens the first level', () => window.laptown.scene() === 1);
    assert.deepEqual(page.errors, []);
  } finally {
    await page.context().close();
    await site.stop();
  }
});

// A release of the same game with a page script that differs: new hashed names, a new worker.
function laterRelease() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'laptown-release-'));
  const source = path.join(dir, 'source');
  fs.cpSync(path.join(repo, 'app/web'), source, { recursive: true });
  fs.appendFileSync(path.join(source, 'page.js'), '\n// A later release.\n');
  const { version } = publish({ linked: path.join(repo, 'build-web/linked'), source, out: path.join(dir, 'page'), compress: false });
  return { dir, page: path.join(dir, 'page'), version };
}

test('a newer release deployed meanwhile is offered, and its tap saves the game and opens it', kHungBrowser, async () => {
  const site = await ownServer();
  const later = laterRelease();
  const page = await web.page();
  try {
    await page.goto(site.url);
    await firstFrame(page);
    await controlled(page);
    const older = await page.evaluate(() => window.laptown.version);
    assert.notEqual(later.version, older);
    await until(page, 'the first launch grants the starting money', () => window.laptown.store().Money?.int === 1200);

    // Deployed in place. The player switches away, and the page looks for a newer release (the
    // game stands still meanwhile: a look while it draws can wait a minute in a Chromium that
    // started less than a minute ago and whose software GL keeps the machine busy); back on the
    // page, the offer is there, over the game of the kept release.
    site.server.setRoot(later.page);
    await hide(page);
    await page.waitForSelector('#update:not([hidden])', { state: 'attached' });
    await show(page);
    await frames(page);
    assert.equal(await page.evaluate(() => window.laptown.version), older, 'the kept release plays on');
    const offer = await page.waitForSelector('#update:not([hidden])');
    assert.equal(await offer.textContent(), 'New version — tap to update');
    const launched = ints(await game.store(page)).TimesLaunched;

    const box = await offer.boundingBox();
    const reloaded = page.waitForEvent('load');
    await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
    await reloaded;
    await firstFrame(page);
    assert.equal(await page.evaluate(() => window.laptown.version), later.version, 'the tap opened the newer release');
    assert.equal(await page.$eval('#update', (b) => b.hidden), true, 'and offers it no more');
    assert.deepEqual(await page.evaluate(() => caches.keys()), [`laptown-${later.version}`], 'only the newer release is kept');
    const store = ints(await game.store(page));
    assert.equal(store.TimesLaunched, launched + 1, 'the progress came along');
    assert.equal(store.Money, 1200);
    assert.deepEqual(page.errors, []);
  } finally {
    await page.context().close();
    await site.stop();
    fs.rmSync(later.dir, { recursive: true, force: true });
  }
});
