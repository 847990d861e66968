// The web page in a phone-sized headless Chromium: the boot scene, a tap into the level, a purchase
// from the bottom bar, the store in localStorage across a reload and while hidden, a walk with the
// stick in the ride park, a damaged store,
// and the picture after losing and regaining the WebGL context (with no call on an object of the lost one).
//
// Every wait is on the game or the browser, never on the clock (see browser.mjs): a slow or loaded
// machine only makes the tests take longer.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { start, firstFrame, game, ints, tapUi, until, frames, kHungBrowser, repo } from './browser.mjs';

let web;
before(async () => { web = await start(); });
after(async () => { await web?.stop(); });

const kGolden = path.join(repo, 'tests/e2e/golden/level2-frame240.png');

// Hides or shows the page as a browser does when the player switches away and back.
const setHidden = (page, hidden) => page.evaluate((h) => {
  if (h) {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
  } else {
    delete document.hidden;
    delete document.visibilityState;
  }
  document.dispatchEvent(new Event('visibilitychange'));
}, hidden);

test('boot, a tap into the level, a purchase, and the progress kept across hiding and a reload', kHungBrowser, async () => {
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
  await until(page, 'the first launch grants the starting money', () => window.laptown.store().Money?.int === 1200);
  assert.deepEqual(await game.audio(page), [], 'no sound is opened before the first tap');
  await tapUi(page, 'Canvas/TapToStart');
  await until(page, 'the tap opens level 2', () => window.laptown.scene() === 2);
  // The tap opened one AudioContext, which starts running (asynchronously) because a tap opened it.
  assert.equal((await game.audio(page)).length, 1, 'the first tap opens the sound');
  await page.waitForFunction(() => Object.values(AL.contexts).every((c) => c.audioCtx.state === 'running'));

  // The road pays from the first frames, as many of them as the machine has drawn by now: what was
  // earned meanwhile is the running total "moneyM1".
  const earned = (store) => store.moneyM1 ?? 0;
  const before = ints(await game.store(page));
  assert.equal(before.Money - earned(before), 1200, 'the starting money, and what the road has paid');
  await tapUi(page, 'Canvas/BottomBar/addCar');
  await until(page, 'addCar buys a vehicle', (n) => window.laptown.store().Car01.int > n, before.Car01);
  const spent = ints(await game.store(page));
  assert.equal(before.Money + earned(spent) - earned(before) - spent.Money, before.addCar, 'addCar charges its price');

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
  await setHidden(page, false);
  await frames(page);
  await page.waitForFunction(() => Object.values(AL.contexts).every((c) => c.audioCtx.state === 'running'));

  // The purchase and the launch count survive a reload (hidden first, so the money stands still).
  const left = ints((await hide()).memory);
  await page.reload();
  await firstFrame(page);
  assert.equal(await game.scene(page), 0);
  const reloaded = ints(await game.store(page));
  assert.equal(reloaded.Money, left.Money, 'the money is back as it was left');
  assert.equal(reloaded.Car01, spent.Car01, 'with the vehicle it bought');
  assert.equal(reloaded.Level, 2);
  assert.equal(reloaded.TimesLaunched, 2, 'the second launch is counted, and grants nothing again');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('a new player walks the ride park with the on-screen stick and opens the carousel', kHungBrowser, async () => {
  const page = await web.page();
  // A fixed frame time: the avatar covers the same ground in each frame however fast the machine
  // draws them, so the few frames between seeing it arrive and the thumb lifting stay a short way.
  await page.goto(`${web.url}?dt=0.0166667`);
  await firstFrame(page);
  await tapUi(page, 'Canvas/TapToStart');
  await until(page, 'the tap opens the ride park', () => window.laptown.scene() === 1);
  await until(page, 'the carousel is for sale', () => window.laptown.store().Luna02?.int === 500);
  await tapUi(page, 'LevelFrame/FrameCanvas/HomeUI');  // the first game tap starts play
  await until(page, 'play shows the stick', () => window.laptown.uiCentre('AvatarStickCanvas/Stick').active === true);

  // A thumb on the lower half of the screen, pushed toward the carousel's money point and held
  // until the avatar stands well inside it; then it lifts and the point takes the money. The park's
  // camera looks along world -Z: screen right is world -X, screen down is world +Z.
  const avatar = await page.evaluate(() => window.laptown.object('Avatar'));
  const point = await page.evaluate(() => window.laptown.object('MoneyPoints/Luna02'));
  const way = { x: -(point.x - avatar.x), y: point.z - avatar.z };
  const length = Math.hypot(way.x, way.y);
  const cdp = await page.context().newCDPSession(page);
  const touch = (type, x, y) => cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }],
  });
  const from = { x: 195, y: 600 };
  await touch('touchStart', from.x, from.y);
  await until(page, 'the stick comes under the thumb', () => window.laptown.uiCentre('AvatarStickCanvas/Stick/Base').active === true);
  for (let i = 1; i <= 5; ++i) {
    await touch('touchMove', from.x + way.x / length * 9 * i, from.y + way.y / length * 9 * i);
    await frames(page);
  }
  // 0.9 of the point's centre: the avatar still has 2 units of it ahead, 30 frames of walking, for the
  // lift to arrive in.
  await until(page, 'the avatar reaches the money point', (p) => {
    const a = window.laptown.object('Avatar');
    return Math.hypot(a.x - p.x, a.z - p.z) < 0.9;
  }, point, 600);
  await touch('touchEnd');
  await until(page, 'the money point opens the carousel', () => window.laptown.store().Luna02?.int === 0);
  const stood = await page.evaluate(() => window.laptown.object('Avatar'));
  assert.ok(Math.hypot(stood.x - point.x, stood.z - point.z) < 1.3, `the avatar stopped on the point (${JSON.stringify(stood)})`);
  assert.equal(ints(await game.store(page)).Money, 0, 'the carousel took the new game\'s $500');
  assert.equal((await page.evaluate(() => window.laptown.object('Rides/Ride2'))).active, true, 'and it stands in the park');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('a store that cannot be read is set aside with a console message, and play starts fresh', kHungBrowser, async () => {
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
  await until(page, 'the first launch grants the starting money', () => window.laptown.store().Money?.int === 1200);
  assert.equal(ints(await game.store(page)).TimesLaunched, 1, 'a fresh store: the first launch');
  await until(page, 'the fresh store is written',
    () => JSON.parse(localStorage.getItem('laptown.progress') || '{}').ints?.TimesLaunched === 1);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('the level drawn after a lost and restored WebGL context matches its golden picture', kHungBrowser, async () => {
  const page = await web.page();
  // A fixed frame time and a fixed number of frames: the last frame stays on the canvas.
  await page.goto(`${web.url}?scene=2&dt=0.0166667&frames=240`);
  await firstFrame(page);
  await until(page, 'the level runs', () => window.laptown.frames() >= 30);
  // The page is hidden while the context is lost and given back, so the game stands still meanwhile
  // and the frames after it are drawn by the rebuilt renderer, however long the browser takes.
  await setHidden(page, true);
  await page.evaluate(() => new Promise((resolve) => {
    const canvas = document.getElementById('canvas');
    const lose = canvas.getContext('webgl2').getExtension('WEBGL_lose_context');
    canvas.addEventListener('webglcontextlost', () => setTimeout(() => lose.restoreContext(), 50), { once: true });
    canvas.addEventListener('webglcontextrestored', () => resolve(), { once: true });
    lose.loseContext();
  }));
  await setHidden(page, false);
  await until(page, 'the level runs to its last frame', () => window.laptown.done === true, null, 300);
  assert.ok(page.consoleLines.some((l) => l.includes('renderer rebuilt')), page.consoleLines.join('\n'));
  // The renderer of the lost context goes without handing WebGL a single object of that context.
  const stale = page.consoleLines.filter((l) => /WebGL: INVALID_|does not belong to this context/.test(l));
  assert.deepEqual(stale, [], 'no WebGL call with an object of the lost context');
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
