// The page's server and its release folder, without a browser: publish.mjs gives the heavy files
// hashed names with compressed copies that decode to them, and names them in index.html and the
// service worker; serve.mjs answers each request with the copy the client accepts, the caching a
// name allows, and nothing from outside its folder.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { serve, kImmutable } from '../../app/web/serve.mjs';
import { publish } from '../../app/web/publish.mjs';
import { repo } from './browser.mjs';

let dir, site, port;
let release;
const linked = {
  'laptown.wasm': Buffer.from('\0asm' + 'the game code '.repeat(400)),
  'laptown.data': Buffer.from('scenes and a font '.repeat(500)),
  'laptown.js': Buffer.from('// the loader\n'.repeat(300)),
};

before(async () => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'laptown-serve-'));
  fs.mkdirSync(path.join(dir, 'linked'));
  for (const [name, bytes] of Object.entries(linked)) fs.writeFileSync(path.join(dir, 'linked', name), bytes);
  release = publish({ linked: path.join(dir, 'linked'), source: path.join(repo, 'app/web'), out: path.join(dir, 'page') });
  // Beside the page: what no request may reach, directly or through a link inside the page.
  fs.writeFileSync(path.join(dir, 'secret.txt'), 'not for the web\n');
  fs.symlinkSync(path.join(dir, 'secret.txt'), path.join(dir, 'page', 'link.txt'));
  site = await serve(path.join(dir, 'page'));
  port = site.address().port;
});
after(async () => {
  await new Promise((resolve) => site?.close(resolve));
  if (dir) fs.rmSync(dir, { recursive: true, force: true });
});

const served = (name) => release.files.find((f) => f.name === name).served;

// A raw request: the path goes out as written (fetch would tidy away a "..").
function get(target, headers = {}, method = 'GET') {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, path: target, method, headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on('error', reject);
    req.end();
  });
}
const decode = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync, none: (b) => b };

test('publishing names the heavy files by their content and leaves copies that decode to them', () => {
  const page = path.join(dir, 'page');
  const index = fs.readFileSync(path.join(page, 'index.html'), 'utf8');
  const worker = fs.readFileSync(path.join(page, 'sw.js'), 'utf8');
  for (const name of [...Object.keys(linked), 'page.js']) {
    const hashed = served(name);
    const [stem, ext] = [name.slice(0, name.lastIndexOf('.')), name.slice(name.lastIndexOf('.'))];
    assert.match(hashed, new RegExp(`^${stem}\\.[0-9a-f]{10}\\${ext}$`), `${name} under a hashed name`);
    const bytes = fs.readFileSync(path.join(page, hashed));
    if (linked[name]) assert.deepEqual(bytes, linked[name], `${hashed} is ${name} as linked`);
    assert.deepEqual(zlib.brotliDecompressSync(fs.readFileSync(path.join(page, hashed + '.br'))), bytes, `${hashed}.br`);
    assert.deepEqual(zlib.gunzipSync(fs.readFileSync(path.join(page, hashed + '.gz'))), bytes, `${hashed}.gz`);
    assert.ok(index.includes(`"${hashed}"`), `index.html names ${hashed}`);
    assert.ok(worker.includes(`"${hashed}"`), `the service worker keeps ${hashed}`);
    assert.ok(!index.includes(`"${name}"`), `index.html no longer names the plain ${name}`);
  }
  // The loading bar's totals are the files' real sizes.
  for (const name of ['laptown.wasm', 'laptown.data']) {
    assert.ok(index.includes(`href="${served(name)}" data-bytes="${linked[name].length}"`), `the size of ${name}`);
  }
  assert.ok(index.includes(`<meta name="laptown-version" content="${release.version}">`));
  assert.ok(worker.includes(`"version":"${release.version}"`));

  // A changed file is a new name and a new release; the same files are the same release.
  const again = publish({ linked: path.join(dir, 'linked'), source: path.join(repo, 'app/web'), out: path.join(dir, 'again'), compress: false });
  assert.equal(again.version, release.version, 'the same files, the same release');
  fs.writeFileSync(path.join(dir, 'linked', 'laptown.data'), Buffer.concat([linked['laptown.data'], Buffer.from('!')]));
  try {
    const changed = publish({ linked: path.join(dir, 'linked'), source: path.join(repo, 'app/web'), out: path.join(dir, 'again'), compress: false });
    assert.notEqual(changed.version, release.version);
    assert.notEqual(changed.files.find((f) => f.name === 'laptown.data').served, served('laptown.data'));
    assert.equal(changed.files.find((f) => f.name === 'laptown.wasm').served, served('laptown.wasm'), 'an unchanged file keeps its name');
  } finally {
    fs.writeFileSync(path.join(dir, 'linked', 'laptown.data'), linked['laptown.data']);
  }
});

test('publishing without a linked file says which one', () => {
  const empty = fs.mkdtempSync(path.join(dir, 'empty-'));
  assert.throws(() => publish({ linked: empty, source: path.join(repo, 'app/web'), out: path.join(dir, 'never') }),
    (e) => e.message.includes(path.join(empty, 'laptown.wasm')) && e.message.includes('cannot be read'));
  assert.equal(fs.existsSync(path.join(dir, 'never')), false, 'and leaves no half release');
});

test('each file goes out in the coding the client accepts, with caching by its name', async () => {
  const cases = [
    // path, Accept-Encoding, expected coding, Cache-Control, Content-Type
    [`/${served('laptown.wasm')}`, 'gzip, deflate, br', 'br', kImmutable, 'application/wasm'],
    [`/${served('laptown.wasm')}`, 'gzip', 'gzip', kImmutable, 'application/wasm'],
    [`/${served('laptown.data')}`, 'br;q=0, gzip;q=0.5', 'gzip', kImmutable, 'application/octet-stream'],
    [`/${served('laptown.data')}`, 'BR', 'br', kImmutable, 'application/octet-stream'],
    [`/${served('laptown.js')}`, '', 'none', kImmutable, 'text/javascript; charset=utf-8'],
    [`/${served('page.js')}`, 'identity', 'none', kImmutable, 'text/javascript; charset=utf-8'],
    ['/', 'br', 'br', 'no-cache', 'text/html; charset=utf-8'],
    ['/index.html?scene=2&fresh', 'gzip', 'gzip', 'no-cache', 'text/html; charset=utf-8'],
    ['/sw.js', 'br', 'br', 'no-cache', 'text/javascript; charset=utf-8'],
    ['/manifest.webmanifest', 'gzip', 'gzip', 'no-cache', 'application/manifest+json'],
    ['/icons/icon-192.png', 'br, gzip', 'none', 'no-cache', 'image/png'],
  ];
  for (const [target, accept, coding, cache, type] of cases) {
    const what = `${target} (Accept-Encoding: ${accept || 'none'})`;
    const res = await get(target, accept ? { 'Accept-Encoding': accept } : {});
    assert.equal(res.status, 200, what);
    assert.equal(res.headers['content-encoding'], coding === 'none' ? undefined : coding, what);
    assert.equal(res.headers['cache-control'], cache, what);
    assert.equal(res.headers['content-type'], type, what);
    assert.equal(Number(res.headers['content-length']), res.body.length, what);
    const file = path.join(dir, 'page', target === '/' ? 'index.html' : target.slice(1).replace(/\?.*$/, ''));
    assert.deepEqual(decode[coding](res.body), fs.readFileSync(file), `${what}: the file's bytes once decoded`);
    // A cache must not hand a brotli copy to a client that asked for none.
    if (!target.endsWith('.png')) assert.equal(res.headers.vary, 'Accept-Encoding', what);
  }
});

test('a copy the client already has is not sent again, and each coding has its own tag', async () => {
  const target = `/${served('laptown.wasm')}`;
  const br = await get(target, { 'Accept-Encoding': 'br' });
  const gz = await get(target, { 'Accept-Encoding': 'gzip' });
  assert.notEqual(br.headers.etag, gz.headers.etag);
  const again = await get(target, { 'Accept-Encoding': 'br', 'If-None-Match': br.headers.etag });
  assert.equal(again.status, 304);
  assert.equal(again.body.length, 0);
  const other = await get(target, { 'Accept-Encoding': 'gzip', 'If-None-Match': br.headers.etag });
  assert.equal(other.status, 200, 'the brotli tag does not stand for the gzip copy');
  const head = await get(target, { 'Accept-Encoding': 'br' }, 'HEAD');
  assert.equal(head.status, 200);
  assert.equal(head.body.length, 0);
  assert.equal(Number(head.headers['content-length']), br.body.length);
});

test('nothing outside the page folder is served, however the path is written', async () => {
  const cases = [
    // path, status: a ".." climbs no higher than the page's own folder, where there is no such file
    ['/../secret.txt', 404],
    ['/%2e%2e/secret.txt', 404],
    ['/icons/..%2f..%2f..%2fsecret.txt', 404],
    ['/link.txt', 403],
    ['/index.html%00.png', 403],
    ['/%zz', 403],
    ['secret.txt', 400],  // not a path at all: refused before it reaches the server
    ['/missing.wasm', 404],
    ['/icons', 404],
  ];
  for (const [target, status] of cases) {
    const res = await get(target);
    assert.equal(res.status, status, target);
    assert.ok(!res.body.toString().includes('not for the web'), `${target} shows nothing of the file beside the page`);
  }
  assert.equal((await get('/index.html', {}, 'POST')).status, 405);
});
