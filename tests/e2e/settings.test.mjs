// The settings on a phone: switches that show their state and outlive a reload, the purchase buzz,
// Start over behind its question, the progress exported to a file and imported into another
// browser (a file that is not a whole save refused, changing nothing), the phone's safe area, and a
// phone held sideways.
//
// Every wait is on the game or the browser, never on the clock (see browser.mjs).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { start, firstFrame, frames, game, ints, tapUi, until, hide, kHungBrowser } from './browser.mjs';

let web;
before(async () => { web = await start(); });
after(async () => { await web?.stop(); });

const kPanel = 'LevelFrame/FrameCanvas/allBTN';
const shown = (page, p) => page.evaluate((q) => window.laptown.uiCentre(q).active === true, p);

// A page whose localStorage starts with these ints (once: a reload keeps what the game wrote), and
// whose navigator.vibrate records the pulses it is asked for.
async function seeded(ints, options = {}) {
  const page = await web.page(options);
  await page.addInitScript((seed) => {
    window.buzzes = [];
    navigator.vibrate = (pattern) => { window.buzzes.push(pattern); return true; };
    if (localStorage.getItem('laptown.progress') === null)
      localStorage.setItem('laptown.progress', JSON.stringify({ format: 1, ints: seed }));
  }, ints);
  return page;
}

// Which button of a switch is on show: 'On' while its setting is on.
async function switchState(page, row, name) {
  const on = await shown(page, `${kPanel}/${row}/${name}Off`);
  const off = await shown(page, `${kPanel}/${row}/${name}On`);
  return on === off ? 'both or neither' : on ? 'On' : 'Off';
}

test('the switches say what they are set to, change it, and the choices outlive a reload', kHungBrowser, async () => {
  const page = await seeded({ Level: 2, Money: 100000 });
  await page.goto(`${web.url}?scene=2`);
  await firstFrame(page);
  await tapUi(page, 'LevelFrame/FrameCanvas/settingShow');
  await until(page, 'the settings open', (p) => window.laptown.uiCentre(p).active === true, `${kPanel}/SoundRow`);
  assert.equal(await switchState(page, 'SoundRow', 'Sound'), 'On');
  assert.equal(await switchState(page, 'MusicRow', 'Music'), 'On');
  assert.equal(await switchState(page, 'VibrateRow', 'Vibrate'), 'On', 'this browser has a motor');

  // A purchase buzzes once; with vibration off it does not.
  await tapUi(page, 'Canvas/BottomBar/addCar');
  await until(page, 'the purchase buzzes', () => window.buzzes.length === 1);
  await tapUi(page, `${kPanel}/VibrateRow/VibrateOff`);
  await until(page, 'vibration is off', () => window.laptown.store().SettingVibrate?.int === 0);
  const buzzes = await page.evaluate(() => window.buzzes.length);
  const cars = ints(await game.store(page)).Car01;
  await tapUi(page, 'Canvas/BottomBar/addCar');
  await until(page, 'the second purchase', (n) => window.laptown.store().Car01.int > n, cars);
  assert.equal(await page.evaluate(() => window.buzzes.length), buzzes, 'no buzz with vibration off');

  await tapUi(page, `${kPanel}/SoundRow/SoundOff`);
  await tapUi(page, `${kPanel}/MusicRow/MusicOff`);
  await until(page, 'sound and music are off', () => window.laptown.store().SettingSound?.int === 0 &&
    window.laptown.store().SettingMusic?.int === 0);
  assert.equal(await switchState(page, 'SoundRow', 'Sound'), 'Off');
  assert.equal(await switchState(page, 'MusicRow', 'Music'), 'Off');

  await hide(page);
  await page.reload();
  await firstFrame(page);
  await tapUi(page, 'LevelFrame/FrameCanvas/settingShow');
  await until(page, 'the settings open', (p) => window.laptown.uiCentre(p).active === true, `${kPanel}/SoundRow`);
  assert.equal(await switchState(page, 'SoundRow', 'Sound'), 'Off', 'the sound stays off after a reload');
  assert.equal(await switchState(page, 'MusicRow', 'Music'), 'Off');
  assert.equal(await switchState(page, 'VibrateRow', 'Vibrate'), 'Off');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('Start over asks first, then clears the progress as the game resets it and keeps the choices', kHungBrowser, async () => {
  const page = await seeded({ Level: 3, Money: 98765, FirstTime: 1, TimesLaunched: 7, SettingSound: 0 });
  await page.goto(`${web.url}?scene=3`);
  await firstFrame(page);
  await tapUi(page, 'LevelFrame/FrameCanvas/settingShow');
  await tapUi(page, `${kPanel}/StartOver`);
  await until(page, 'the question', () => window.laptown.uiCentre('LevelFrame/PanelCanvas/StartOverConfirm').active === true);
  await tapUi(page, 'LevelFrame/PanelCanvas/StartOverConfirm/Box/No');
  await until(page, 'No closes it', () => window.laptown.uiCentre('LevelFrame/PanelCanvas/StartOverConfirm').active === false);
  assert.equal(ints(await game.store(page)).TimesLaunched, 7, 'No changes nothing');

  await tapUi(page, `${kPanel}/StartOver`);
  await tapUi(page, 'LevelFrame/PanelCanvas/StartOverConfirm/Box/Yes');
  await until(page, 'level 1 opens', () => window.laptown.scene() === 1);
  await until(page, 'the park seeds a new game', () => window.laptown.store().Money?.int === 500);
  const store = ints(await game.store(page));
  assert.equal(store.Level, 1);
  assert.equal(store.TimesLaunched, undefined, 'every key of the progress went');
  assert.equal(store.SettingSound, 0, 'the sound stays off');
  const { stored } = await hide(page);
  assert.equal(stored.ints.TimesLaunched, undefined, 'and it is saved so');
  assert.equal(stored.ints.SettingSound, 0);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('the progress exported on one phone imports on another; a file that is not a whole save changes nothing', kHungBrowser, async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'laptown-save-'));
  const first = await seeded({ Level: 3, Money: 4321, Car03: 2, SettingMusic: 0 }, { acceptDownloads: true });
  await first.goto(`${web.url}?scene=3`);
  await firstFrame(first);
  await tapUi(first, 'LevelFrame/FrameCanvas/settingShow');
  const download = first.waitForEvent('download');
  await tapUi(first, `${kPanel}/TransferRows/ExportProgress`);
  const file = path.join(dir, (await download).suggestedFilename());
  assert.match(path.basename(file), /^laptown-progress-\d{4}-\d\d-\d\d\.json$/);
  await (await download).saveAs(file);
  const save = JSON.parse(fs.readFileSync(file, 'utf8'));
  assert.equal(save.format, 'laptown-save');
  assert.equal(save.version, 1);
  assert.deepEqual(save.keys.Car03, { int: 2 });
  assert.equal(save.keys.SettingMusic, undefined, 'a setting of this phone, not progress');
  await first.context().close();

  const second = await seeded({ Level: 2, FirstTime: 1, Car01: 3, Marker: 42, SettingSound: 0 });
  await second.goto(`${web.url}?scene=2`);
  await firstFrame(second);
  await tapUi(second, 'LevelFrame/FrameCanvas/settingShow');
  const importing = async (files) => {
    await tapUi(second, `${kPanel}/TransferRows/ImportProgress`);
    await second.waitForSelector('#import:not([hidden])');
    await second.setInputFiles('#import-file', files);
  };
  // Refused whole: the good keys before the bad one are not taken either.
  await importing({ name: 'edited.json', mimeType: 'application/json',
    buffer: Buffer.from('{"format": "laptown-save", "version": 1, "keys": {"Level": {"int": 3}, "Marker": {"int": 7}, "Money": {"int": "lots"}}}') });
  await second.waitForSelector('#import-error:not([hidden])');
  assert.match(await second.$eval('#import-error', (e) => e.textContent),
    /^This file cannot be imported: edited\.json: key "Money": "lots" is not an integer\.\nNothing was changed\.$/);
  const kept = ints(await game.store(second));
  assert.deepEqual([kept.Level, kept.Marker, kept.Car01], [2, 42, 3], 'nothing changed');
  assert.equal(await game.scene(second), 2, 'and the game plays on');
  await second.click('#import-cancel');
  await second.waitForSelector('#import', { state: 'hidden' });

  await importing(file);
  await second.waitForSelector('#import', { state: 'hidden' });
  await until(second, 'the game starts again at the title', () => window.laptown.scene() === 0);
  const imported = ints(await game.store(second));
  assert.equal(imported.Level, 3);
  assert.equal(imported.Car03, 2);
  assert.equal(imported.Marker, undefined, 'the progress was replaced, not mixed');
  assert.equal(imported.SettingSound, 0, 'this phone keeps its own settings');
  assert.equal(imported.SettingMusic, undefined);
  const { stored } = await hide(second);
  assert.equal(stored.ints.Car03, 2, 'saved at once');
  assert.deepEqual(second.errors, []);
  await second.context().close();
  fs.rmSync(dir, { recursive: true, force: true });
});

// The native tool that plays a replay back, when this checkout has built it (the CI's test command
// builds it before the browser tests); LAPTOWN_HEADLESS names another.
const kHeadless = process.env.LAPTOWN_HEADLESS ||
  path.join(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'build', 'debug', 'app', 'laptown-headless');

test('Save replay downloads what was played since the page opened, and it plays back to the same store', kHungBrowser, async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'laptown-replay-'));
  const page = await seeded({ Level: 2, Money: 3000 }, { acceptDownloads: true });
  await page.goto(`${web.url}?scene=2`);
  await firstFrame(page);
  await tapUi(page, 'Canvas/BottomBar/addCar');
  await frames(page, 30);
  await tapUi(page, 'LevelFrame/FrameCanvas/settingShow');
  const download = page.waitForEvent('download');
  await tapUi(page, `${kPanel}/SaveReplay`);
  const file = path.join(dir, (await download).suggestedFilename());
  assert.match(path.basename(file), /^laptown-\d{4}-\d\d-\d\d-\d\d-\d\d-\d\d\.replay$/);
  await (await download).saveAs(file);
  const replay = JSON.parse(fs.readFileSync(file, 'utf8'));
  assert.equal(replay.format, 'laptown-replay');
  assert.equal(replay.version, 1);
  assert.equal(replay.scene, 2);
  assert.deepEqual(replay.store.Money, { int: 3000 }, 'from the store the page started with');
  assert.ok(replay.events.filter((e) => e[1] === 'down').length >= 2, 'the purchase and the settings taps');
  assert.deepEqual(page.errors, []);
  await page.context().close();
  if (fs.existsSync(kHeadless)) {
    // Throws with the tool's message when the store parts from the recording.
    execFileSync(kHeadless, ['--replay', file], { stdio: ['ignore', 'ignore', 'pipe'] });
  }
  fs.rmSync(dir, { recursive: true, force: true });
});

test('on a phone with a notch the bars keep clear of it, and held sideways it asks to be turned upright', kHungBrowser, async () => {
  const page = await seeded({ Level: 2 });
  await page.goto(`${web.url}?scene=2`);
  await firstFrame(page);
  const at = (p) => page.evaluate((q) => window.laptown.uiCentre(q), p);
  const topBefore = await at('LevelFrame/FrameCanvas/TopBar');
  const barBefore = await at('Canvas/BottomBar/addCar');
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: { top: 47, bottom: 34, left: 0, right: 0 } });
  await until(page, 'the top bar moves below the notch', (y) => window.laptown.uiCentre('LevelFrame/FrameCanvas/TopBar').y > y + 40,
    topBefore.y);
  const topAfter = await at('LevelFrame/FrameCanvas/TopBar');
  const barAfter = await at('Canvas/BottomBar/addCar');
  assert.ok(Math.abs(topAfter.y - topBefore.y - 47) < 1, `the top bar 47 px lower (${topBefore.y} -> ${topAfter.y})`);
  assert.ok(Math.abs(barBefore.y - barAfter.y - 34) < 1, `the bottom bar 34 px higher (${barBefore.y} -> ${barAfter.y})`);
  assert.equal(await page.$eval('#rotate', (e) => getComputedStyle(e).display), 'none', 'upright: the game');
  assert.deepEqual(page.errors, []);
  await page.context().close();

  const sideways = await web.page({ viewport: { width: 844, height: 390 } });
  await sideways.goto(web.url);
  await firstFrame(sideways);
  assert.equal(await sideways.$eval('#rotate', (e) => getComputedStyle(e).display), 'flex');
  assert.equal(await sideways.$eval('#rotate p', (e) => e.textContent), 'Turn your phone upright');
  await sideways.setViewportSize({ width: 390, height: 844 });
  await sideways.waitForFunction(() => getComputedStyle(document.getElementById('rotate')).display === 'none');
  assert.deepEqual(sideways.errors, []);
  await sideways.context().close();
});
