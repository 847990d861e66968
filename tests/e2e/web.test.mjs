// The web page in a phone-sized headless Chromium: the boot scene, a tap into the level, a purchase
// from the bottom bar, the store in localStorage across a reload and while hidden, a walk with the
// stick in the ride park, a damaged store,
// and the picture after losing and regaining the WebGL context.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { start, firstFrame, game, ints, tapUi, repo } from './browser.mjs';

let web;
before(async () => { web = await start(); });
after(async () => { await web?.stop(); });

const kGolden = path.join(repo, 'tests/e2e/golden/level2-frame240.png');

test('boot, a tap into the level, a purchase, and the progress kept across hiding and a reload', async () => {
  const page = await web.page();
  // A player who has reached level 2: the title's tap opens the vehicle level and its bottom bar.
  await page.addInitScript(() => {
    if (localStorage.getItem('laptown.progress') === null)
      localStorage.setItem('laptown.progress', JSON.stringify({ format: 1, ints: { Level: 2 } }));
  });
  await page.goto(web.url);
  await firstFrame(page);
  assert.equal(await game.scene(page), 0, 'the page opens on the boot scene');
  // The first launch grants the starting money; the title follows the studio logo.
  await page.waitForFunction(() => window.laptown.store().Money?.int === 1200);
  assert.deepEqual(await game.audio(page), [], 'no sound is opened before the first tap');
  await tapUi(page, 'Canvas/TapToStart');
  await page.waitForFunction(() => window.laptown.scene() === 2);
  // The tap opened one AudioContext, which starts running (asynchronously) because a tap opened it.
  assert.equal((await game.audio(page)).length, 1, 'the first tap opens the sound');
  await page.waitForFunction(() => Object.values(AL.contexts).every((c) => c.audioCtx.state === 'running'));

  const before = ints(await game.store(page));
  assert.equal(before.Money, 1200);
  await tapUi(page, 'Canvas/BottomBar/addCar');
  await page.waitForFunction((m) => window.laptown.store().Money.int < m, before.Money);
  const spent = ints(await game.store(page));
  assert.ok(spent.Money < before.Money, `addCar spends money (${before.Money} -> ${spent.Money})`);

  // Hidden: whatever is pending is written inside the event, and the loop and the sound stand still.
  const hide = () => page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
    document.dispatchEvent(new Event('visibilitychange'));
    return { memory: window.laptown.store(), stored: JSON.parse(localStorage.getItem('laptown.progress')), frames: window.laptown.frames() };
  });
  const hidden = await hide();
  for (const [key, value] of Object.entries(ints(hidden.memory)))
    assert.equal(hidden.stored.ints[key], value, `${key} is in localStorage when the page is hidden`);
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(r)))));
  assert.equal(await game.frames(page), hidden.frames, 'no frame runs while the page is hidden');
  await page.waitForFunction(() => Object.values(AL.contexts).every((c) => c.audioCtx.state === 'suspended'));
  await page.evaluate(() => {
    delete document.hidden;
    delete document.visibilityState;
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await page.waitForFunction((f) => window.laptown.frames() > f, hidden.frames);
  await page.waitForFunction(() => Object.values(AL.contexts).every((c) => c.audioCtx.state === 'running'));

  // The purchase and the launch count survive a reload (hidden first, so the money stands still).
  const left = ints((await hide()).memory);
  await page.reload();
  await firstFrame(page);
  assert.equal(await game.scene(page), 0);
  const reloaded = ints(await game.store(page));
  assert.equal(reloaded.Money, left.Money, 'the money is back as it was left');
  assert.ok(reloaded.Money < before.Money, 'and it is what the purchase left');
  assert.equal(reloaded.Level, 2);
  assert.equal(reloaded.TimesLaunched, 2, 'the second launch is counted, and grants nothing again');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('a new player walks the ride park with the on-screen stick and opens the carousel', async () => {
  const page = await web.page();
  await page.goto(web.url);
  await firstFrame(page);
  await tapUi(page, 'Canvas/TapToStart');
  await page.waitForFunction(() => window.laptown.scene() === 1);
  await page.waitForFunction(() => window.laptown.store().Luna02?.int === 500);
  await tapUi(page, 'LevelFrame/FrameCanvas/HomeUI');  // the first game tap starts play

  // A thumb on the lower half of the screen, pushed up and to the left, toward the carousel's money
  // point, for as long as the walk takes; then it lifts and the avatar stands on the point.
  const cdp = await page.context().newCDPSession(page);
  const touch = (type, x, y) => cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }],
  });
  const from = { x: 195, y: 600 };
  const length = Math.hypot(2.6, 5.2);  // the point is 2.6 to the left of the start, 5.2 up the screen
  const to = { x: from.x - 2.6 / length * 45, y: from.y - 5.2 / length * 45 };
  await touch('touchStart', from.x, from.y);
  for (let i = 1; i <= 5; ++i) {
    await touch('touchMove', from.x + (to.x - from.x) * i / 5, from.y + (to.y - from.y) * i / 5);
    await page.waitForTimeout(16);
  }
  await page.waitForTimeout(1400);  // 5.8 units at the avatar's 4 a second
  await touch('touchEnd');
  await page.waitForFunction(() => window.laptown.store().Luna02?.int === 0, null, { timeout: 10000 });
  assert.equal(ints(await game.store(page)).Money, 0, 'the carousel took the new game\'s $500');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('a store that cannot be read is set aside with a console message, and play starts fresh', async () => {
  const page = await web.page();
  await page.addInitScript(() => {
    if (!sessionStorage.getItem('seeded')) {
      sessionStorage.setItem('seeded', '1');
      localStorage.setItem('laptown.progress', '{"format": 1, "ints": {"Money": "lots"}');
    }
  });
  await page.goto(web.url);
  await firstFrame(page);
  assert.equal(await game.scene(page), 0);
  assert.ok(page.consoleLines.some((l) => l.startsWith('warning:') && l.includes('moved to "laptown.progress.damaged-')),
    `a console warning names where the store went:\n${page.consoleLines.join('\n')}`);
  const aside = await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith('laptown.progress.damaged-'))
    .map((k) => localStorage.getItem(k)));
  assert.deepEqual(aside, ['{"format": 1, "ints": {"Money": "lots"}'], 'the unreadable text is kept, unchanged');
  await page.waitForFunction(() => window.laptown.store().Money?.int === 1200);
  assert.equal(ints(await game.store(page)).TimesLaunched, 1, 'a fresh store: the first launch');
  await page.waitForFunction(() => JSON.parse(localStorage.getItem('laptown.progress') || '{}').ints?.TimesLaunched === 1);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('the level drawn after a lost and restored WebGL context matches its golden picture', async () => {
  const page = await web.page();
  // A fixed frame time and a fixed number of frames: the last frame stays on the canvas.
  await page.goto(`${web.url}?scene=2&dt=0.0166667&frames=240`);
  await firstFrame(page);
  await page.waitForFunction(() => window.laptown.frames() >= 30);
  await page.evaluate(() => new Promise((resolve) => {
    const canvas = document.getElementById('canvas');
    const lose = canvas.getContext('webgl2').getExtension('WEBGL_lose_context');
    canvas.addEventListener('webglcontextlost', () => setTimeout(() => lose.restoreContext(), 50), { once: true });
    canvas.addEventListener('webglcontextrestored', () => resolve(), { once: true });
    lose.loseContext();
  }));
  await page.waitForFunction(() => window.laptown.done === true);
  assert.ok(page.consoleLines.some((l) => l.includes('renderer rebuilt')), page.consoleLines.join('\n'));
  const shot = await page.screenshot({ scale: 'css' });
  if (process.env.LAPTOWN_UPDATE_GOLDEN) {
    fs.mkdirSync(path.dirname(kGolden), { recursive: true });
    fs.writeFileSync(kGolden, shot);
  }
  const diff = await page.evaluate(async ([a, b]) => {
    const pixels = async (b64) => {
      const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${b64}`)).blob());
      const c = new OffscreenCanvas(bitmap.width, bitmap.height);
      const g = c.getContext('2d');
      g.drawImage(bitmap, 0, 0);
      return { w: bitmap.width, h: bitmap.height, data: g.getImageData(0, 0, bitmap.width, bitmap.height).data };
    };
    const x = await pixels(a), y = await pixels(b);
    if (x.w !== y.w || x.h !== y.h) return { size: [x.w, x.h, y.w, y.h] };
    let sum = 0, far = 0;
    for (let i = 0; i < x.data.length; i += 4) {
      let worst = 0;
      for (let k = 0; k < 3; ++k) {
        const d = Math.abs(x.data[i + k] - y.data[i + k]);
        sum += d;
        worst = Math.max(worst, d);
      }
      if (worst > 40) ++far;
    }
    const count = x.data.length / 4;
    return { mean: sum / (count * 3), farFraction: far / count };
  }, [fs.readFileSync(kGolden).toString('base64'), shot.toString('base64')]);
  if (diff.size || diff.mean > 1.5 || diff.farFraction > 0.005) {
    const out = path.join(repo, 'build-web/level2-frame240.actual.png');
    fs.writeFileSync(out, shot);
    assert.fail(`the picture differs from ${kGolden} (${JSON.stringify(diff)}); this run's is ${out}. ` +
      'When the level was meant to look different, LAPTOWN_UPDATE_GOLDEN=1 scripts/test-web rewrites it: look at it first.');
  }
  assert.deepEqual(page.errors, []);
  await page.context().close();
});
