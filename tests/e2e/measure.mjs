// Prints the web build's figures (not a test: nothing is asserted, and the times depend on the
// machine; run it on a quiet one):
//   - the published files, raw, gzip and brotli;
//   - on a phone proxy (390x844 at ratio 3, the CPU 4 times slower, 150 ms latency, 1.6 Mbit/s):
//     a first visit as served (compressed copies) and as it would be without them, and a repeat
//     visit from the service worker: the page's first-frame mark, when the title takes a tap, and
//     the bytes the server sent;
//   - on the machine itself: navigation to first frame, and frame times in the vehicle level.
//
//   node tests/e2e/measure.mjs [LOADS]        LOADS visits of each kind (default 3), medians shown
import fs from 'node:fs';
import path from 'node:path';
import {
  start, ownServer, firstFrame, controlled, hide, pageDir, slowPhone, kSlowPhone,
} from './browser.mjs';

const loads = Number(process.argv[2] || 3);
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const kb = (n) => (n === undefined ? '-' : `${(n / 1024).toFixed(0)} KB`);
const ms = (v) => `median ${median(v).toFixed(0)} ms (${v.map((x) => x.toFixed(0)).join(' ')})`;

// The published files, the heavy ones as index.html names them.
const index = fs.readFileSync(path.join(pageDir, 'index.html'), 'utf8');
const names = ['index.html', 'sw.js', 'manifest.webmanifest', 'icons/icon-192.png', 'icons/icon-512.png'];
for (const m of index.matchAll(/(?:href|src)="((?:laptown|page)\.[0-9a-f]+\.[a-z]+)"/g)) names.push(m[1]);
const size = (file) => (fs.existsSync(file) ? fs.statSync(file).size : undefined);
const totals = { raw: 0, gz: 0, br: 0 };
console.log('published files (raw, gzip, brotli):');
for (const name of names) {
  const file = path.join(pageDir, name);
  const [raw, gz, br] = [size(file), size(file + '.gz'), size(file + '.br')];
  totals.raw += raw;
  totals.gz += gz ?? raw;
  totals.br += br ?? raw;
  console.log(`  ${name.padEnd(28)} ${kb(raw).padStart(8)} ${kb(gz).padStart(8)} ${kb(br).padStart(8)}`);
}
console.log(`  ${'all'.padEnd(28)} ${kb(totals.raw).padStart(8)} ${kb(totals.gz).padStart(8)} ${kb(totals.br).padStart(8)}`);

const web = await start();

// One visit of `page` on the slow phone: the first-frame mark, when the title takes a tap (its
// button is shown), and the bytes the server sent meanwhile.
async function visit(page, site) {
  site.requests.length = 0;
  await page.goto(site.url);
  await firstFrame(page);
  const first = await page.evaluate(() => window.laptown.firstFrameMs);
  await page.waitForFunction(() => window.laptown.uiCentre('Canvas/TapToStart').active === true, null, { polling: 'raf', timeout: 0 });
  const title = await page.evaluate(() => performance.now());
  const bytes = site.requests.filter((r) => r.path !== '/sw.js').reduce((sum, r) => sum + r.bytes, 0);
  return { first, title, bytes };
}

async function slowVisits(label, options, repeat) {
  const runs = { first: [], title: [], bytes: [] };
  const again = { first: [], title: [], bytes: [] };
  const site = await ownServer(pageDir, options);
  try {
    for (let i = 0; i < loads; ++i) {
      const page = await web.page();
      const context = page.context();
      await slowPhone(page);
      const r = await visit(page, site);
      for (const k of Object.keys(runs)) runs[k].push(r[k]);
      if (repeat) {
        // The player comes back later: the game opened anew in the same browser.
        await controlled(page);
        await hide(page);
        await page.close();
        const later = await web.page({}, context);
        await slowPhone(later);
        const a = await visit(later, site);
        for (const k of Object.keys(again)) again[k].push(a[k]);
      }
      await context.close();
    }
  } finally {
    await site.stop();
  }
  console.log(`  ${label}: first frame ${ms(runs.first)}; title takes a tap ${ms(runs.title)}; ${kb(median(runs.bytes))} sent`);
  if (repeat) console.log(`  repeat visit: first frame ${ms(again.first)}; title takes a tap ${ms(again.title)}; ${kb(median(again.bytes))} sent`);
}

console.log(`slow phone (${kSlowPhone.latencyMs} ms latency, ${kSlowPhone.bitsPerSecond / 1e6} Mbit/s, CPU /${kSlowPhone.cpuSlowdown}), ${loads} visits each:`);
await slowVisits('first visit, uncompressed', { compressed: false }, false);
await slowVisits('first visit, as served', {}, true);

const first = [];
for (let i = 0; i < loads; ++i) {
  const page = await web.page();
  await page.goto(web.url);
  await firstFrame(page);
  first.push(await page.evaluate(() => window.laptown.firstFrameMs));
  await page.context().close();
}
console.log(`this machine, first frame after navigation: ${ms(first)}`);

const page = await web.page();
await page.goto(`${web.url}?scene=2`);
await firstFrame(page);
await page.waitForFunction(() => window.laptown.frames() > 480, null, { timeout: 0 });
const stats = await page.evaluate(() => window.laptown.frameStats());
const f = (s) => `mean ${s.mean.toFixed(2)}, median ${s.median.toFixed(2)}, p95 ${s.p95.toFixed(2)} over ${s.count} frames`;
console.log(`vehicle level at ${stats.canvas.join('x')} pixels: between frames (ms) ${f(stats.interval_ms)}`);
console.log(`  the frame's own work in wasm, step and GL calls (ms): ${f(stats.work_ms)}`);
await page.context().close();
await web.stop();
