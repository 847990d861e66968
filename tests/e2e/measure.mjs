// Prints the web build's figures (not a test: nothing is asserted): navigation to first frame,
// steady frame times in the vehicle level, and the page's file sizes raw and gzipped.
//   node tests/e2e/measure.mjs [loads]
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { start, firstFrame, pageDir } from './browser.mjs';

const loads = Number(process.argv[2] || 5);
const web = await start();
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

const first = [];
for (let i = 0; i < loads; ++i) {
  const page = await web.page();
  await page.goto(web.url);
  await firstFrame(page);
  first.push(await page.evaluate(() => window.laptown.firstFrameMs));
  await page.context().close();
}
console.log(`first frame after navigation (ms): median ${median(first).toFixed(0)}, all ${first.map((x) => x.toFixed(0)).join(' ')}`);

const page = await web.page();
await page.goto(`${web.url}?scene=2`);
await firstFrame(page);
await page.waitForFunction(() => window.laptown.frames() > 480, null, { timeout: 60000 });
const stats = await page.evaluate(() => window.laptown.frameStats());
const f = (s) => `mean ${s.mean.toFixed(2)}, median ${s.median.toFixed(2)}, p95 ${s.p95.toFixed(2)} over ${s.count} frames`;
console.log(`vehicle level at ${stats.canvas.join('x')} pixels: between frames (ms) ${f(stats.interval_ms)}`);
console.log(`  the frame's own work in wasm, step and GL calls (ms): ${f(stats.work_ms)}`);
await web.stop();

for (const name of ['laptown.wasm', 'laptown.js', 'laptown.data', 'index.html', 'page.js']) {
  const bytes = fs.readFileSync(path.join(pageDir, name));
  const gz = zlib.gzipSync(bytes, { level: 9 }).length;
  console.log(`${name}: ${(bytes.length / 1024).toFixed(0)} KB raw, ${(gz / 1024).toFixed(0)} KB gzip`);
}
