// The progress store in the browser: two tabs on one origin (one plays, the other offers to take
// over; the one that stopped, or that did not answer and lost the game, never writes again), saves
// that fail (a notice on the game until one goes through), and stored values that cannot be read
// (each costs only its key; the newest set-aside copy alone is kept).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { start, firstFrame, game, ints, tapUi, hide, show } from './browser.mjs';

let web;
before(async () => { web = await start(); });
after(async () => { await web?.stop(); });

const panelShown = (page) => page.waitForSelector('#elsewhere:not([hidden])');
const panelText = (page) => page.$eval('#elsewhere-text', (e) => e.textContent);
const nextFrames = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(r)))));

test('a second tab offers to take over instead of playing, and the tab it took over from never writes again', async () => {
  const first = await web.page();
  await first.goto(web.url);
  await firstFrame(first);
  await first.waitForFunction(() => JSON.parse(localStorage.getItem('laptown.progress') || '{}').ints?.TimesLaunched === 1);

  // Another tab of the same browser: no game of its own, a panel that says why and offers a button.
  const second = await web.page({}, first.context());
  await second.goto(web.url);
  await panelShown(second);
  assert.equal(await panelText(second), 'laptown is open in another tab');
  assert.equal(await second.evaluate(() => window.laptown.firstFrameMs), null, 'the second tab starts no game');
  assert.equal(await second.evaluate(() => window.laptown.playing()), false);
  const playing = await game.frames(first);
  await first.waitForFunction((f) => window.laptown.frames() > f, playing);
  assert.equal((await game.stored(first)).ints.TimesLaunched, 1, 'the second tab counted no launch');

  // The first tab's state, saved as the player switches tabs.
  const left = ints((await hide(first)).memory);
  await second.click('#elsewhere-play');
  await firstFrame(second);
  await panelShown(first);
  assert.match(await panelText(first), /^laptown is now open in another tab/);
  assert.equal(await first.evaluate(() => window.laptown.playing()), false);
  const stoppedAt = await game.frames(first);
  await nextFrames(first);
  assert.equal(await game.frames(first), stoppedAt, 'the first tab has stopped');

  // The second tab goes on from where the first left off, and its saves stand.
  await second.waitForFunction(() => window.laptown.store().TimesLaunched?.int === 2);
  const taken = ints(await game.store(second));
  assert.equal(taken.Money, left.Money, 'the money the first tab left');
  await second.waitForFunction(() => JSON.parse(localStorage.getItem('laptown.progress')).ints.TimesLaunched === 2);
  // Whatever the stopped tab still does (here: it is hidden, which used to save it) writes nothing.
  await show(first);
  await hide(first);
  assert.equal((await game.stored(second)).ints.TimesLaunched, 2, 'the stopped tab wrote nothing over the playing one');
  assert.deepEqual(first.errors, []);
  assert.deepEqual(second.errors, []);
  await first.context().close();
});

test('a playing tab that does not answer (frozen in the background) has the game taken from it, and writes nothing after', async () => {
  const first = await web.page();
  // This tab never hears the other's request, as a frozen one would not.
  await first.addInitScript(() => { delete window.BroadcastChannel; });
  await first.goto(web.url);
  await firstFrame(first);
  await first.waitForFunction(() => JSON.parse(localStorage.getItem('laptown.progress') || '{}').ints?.TimesLaunched === 1);
  const second = await web.page({}, first.context());
  await second.goto(web.url);
  await panelShown(second);
  await hide(first);
  await second.click('#elsewhere-play');
  await firstFrame(second);
  await panelShown(first);
  await second.waitForFunction(() => JSON.parse(localStorage.getItem('laptown.progress')).ints.TimesLaunched === 2);
  await show(first);
  await hide(first);
  assert.equal((await game.stored(second)).ints.TimesLaunched, 2, 'the tab the game was taken from wrote nothing');
  assert.deepEqual(first.errors, []);
  assert.deepEqual(second.errors, []);
  await first.context().close();
});

test('saves that fail show a notice on the game, are retried, and lose nothing once one goes through', async () => {
  const page = await web.page();
  await page.goto(web.url);
  await firstFrame(page);
  await page.waitForFunction(() => JSON.parse(localStorage.getItem('laptown.progress') || '{}').ints?.TimesLaunched === 1);
  assert.deepEqual(await page.evaluate(() => window.laptown.notice()), { text: '', drawn: false });

  // The quota is full from now on; the title's tap opens the ride park, whose new game is saved.
  await page.evaluate(() => {
    const set = Storage.prototype.setItem;
    window.storageFull = true;
    Storage.prototype.setItem = function (key, value) {
      if (window.storageFull && key === 'laptown.progress') throw new DOMException('full', 'QuotaExceededError');
      return set.call(this, key, value);
    };
  });
  await tapUi(page, 'Canvas/TapToStart');
  await page.waitForFunction(() => window.laptown.scene() === 1);
  await page.waitForFunction(() => window.laptown.notice().text === 'Progress is not being saved' && window.laptown.notice().drawn);
  assert.ok(page.consoleLines.some((l) => l.startsWith('warning:') && l.includes('progress is not being saved')),
    page.consoleLines.join('\n'));
  assert.equal((await game.stored(page)).ints.Luna02, undefined, 'nothing was written meanwhile');

  await page.evaluate(() => { window.storageFull = false; });
  await page.waitForFunction(() => window.laptown.notice().text === '');
  await page.waitForFunction(() => !window.laptown.notice().drawn);
  const { memory, stored } = await hide(page);
  assert.deepEqual(stored.ints, ints(memory), 'everything played while saving failed is saved');
  assert.equal(stored.ints.Luna02, 500);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('a stored value that cannot be read costs only its key, and only the newest set-aside copy is kept', async () => {
  const text = '{"format": 1, "ints": {"Level": 2, "TimesLaunched": 4, "Money": "lots", "big": 18446744073709551615}, ' +
    '"floats": {"speedC01": 0.5, "odd": "fast"}}';
  const page = await web.page();
  await page.addInitScript((seed) => {
    if (sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    localStorage.setItem('laptown.progress', seed);
    localStorage.setItem('laptown.progress.damaged-1000', 'an older copy');
    localStorage.setItem('laptown.progress.damaged-2000', 'another older copy');
  }, text);
  await page.goto(web.url);
  await firstFrame(page);
  const store = await game.store(page);
  assert.equal(store.Level?.int, 2, 'the readable keys are kept');
  assert.equal(store.TimesLaunched?.int, 5, 'a later launch, not a first one');
  assert.equal(store.speedC01?.float, 0.5);
  for (const key of ['Money', 'big', 'odd']) assert.equal(store[key], undefined, `${key} is dropped`);
  for (const [key, why] of [['Money', '"lots" is not an integer'], ['big', '18446744073709551615 does not fit 32 bits'],
    ['odd', '"fast" is not a 32-bit float']])
    assert.ok(page.consoleLines.some((l) => l.startsWith('warning:') && l.includes(`"${key}"`) && l.includes(why)),
      `the console names ${key} and why:\n${page.consoleLines.join('\n')}`);
  const aside = await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith('laptown.progress.damaged-'))
    .map((k) => localStorage.getItem(k)));
  assert.deepEqual(aside, [text], 'the newest copy alone, holding the text as it was');
  const stored = await game.stored(page);
  assert.equal(stored.ints.Money, undefined, 'written back without the values it could not read');
  assert.equal(stored.ints.Level, 2);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});
