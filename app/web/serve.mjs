// A small static file server for the published page (scripts/serve-web, the browser tests).
//
// It sends the precompressed copy beside a file (NAME.br, NAME.gz) that the browser accepts, so a
// phone on a slow link gets a fifth of the bytes; files whose names carry their content's hash
// (laptown.3f9a0c12d4.wasm) are cached for a year and never asked for again, everything else
// (index.html, sw.js, the manifest, the icons) is checked on every load. Nothing outside the
// page's folder is served.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.css': 'text/css; charset=utf-8',
};

// The copies publish.mjs writes beside a file, best first.
const kEncodings = [{ name: 'br', suffix: '.br' }, { name: 'gzip', suffix: '.gz' }];

// NAME.<hash>.EXT: the name changes whenever the content does.
export const kHashedName = /\.[0-9a-f]{10,}\.[a-z0-9]+$/;
export const kImmutable = 'public, max-age=31536000, immutable';

// The codings an Accept-Encoding header allows (q > 0), as a set of lower-case names.
export function acceptedEncodings(header) {
  const out = new Set();
  for (const part of String(header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';').map((s) => s.trim());
    if (!name) continue;
    const q = params.find((p) => p.startsWith('q='));
    if (q === undefined || Number(q.slice(2)) > 0) out.add(name);
  }
  return out;
}

// The file a request's path names under `base`, or null when it leaves the folder (also through a
// link) or cannot be a path at all.
function fileOf(base, target) {
  if (!target.startsWith('/')) return null;
  let decoded;
  try {
    decoded = decodeURIComponent(target.replace(/[?#].*$/s, ''));
  } catch {
    return null;  // a broken %-escape
  }
  if (decoded.includes('\0')) return null;
  const file = path.join(base, path.posix.normalize(decoded));
  const inside = (f, b) => f === b || f.startsWith(b + path.sep);
  if (!inside(file, base)) return null;
  try {
    return inside(fs.realpathSync(file), fs.realpathSync(base)) ? file : null;
  } catch {
    return file;  // nothing there: a 404
  }
}

function statFile(file) {
  try {
    const st = fs.statSync(file);
    return st.isFile() ? st : null;
  } catch {
    return null;
  }
}

// Resolves with the listening server; port 0 takes a free one (server.address().port).
// server.setRoot(dir) serves another folder from then on (a new release deployed in place).
// `log`, when given, is called once per answer with {method, path, status, encoding, bytes}.
// `compressed: false` sends every file as it is (to measure what the copies save).
export function serve(root, { host = '127.0.0.1', port = 0, log = null, compressed = true } = {}) {
  let base = path.resolve(root);
  const server = http.createServer((req, res) => {
    const target = req.url || '';
    const pathname = target.replace(/[?#].*$/s, '');
    const done = (status, encoding = null, bytes = 0) => log?.({ method: req.method, path: pathname, status, encoding, bytes });
    const answer = (status, headers = {}, body = '') => {
      res.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', ...headers });
      res.end(req.method === 'HEAD' ? undefined : body);
      done(status);
    };
    if (req.method !== 'GET' && req.method !== 'HEAD') { answer(405, { Allow: 'GET, HEAD' }, 'only GET and HEAD\n'); return; }
    const folder = base;  // one folder for the whole answer, even when a new one is set meanwhile
    let file = fileOf(folder, target);
    if (file === null) { answer(403, {}, 'forbidden\n'); return; }
    let st = statFile(file);
    if (!st) {
      const index = path.join(file, 'index.html');
      if (fs.existsSync(file) && fs.statSync(file).isDirectory() && (st = statFile(index))) file = index;
    }
    if (!st) { answer(404, {}, 'not found\n'); return; }

    const accepted = acceptedEncodings(req.headers['accept-encoding']);
    const copies = !compressed ? [] : kEncodings.map((e) => ({ ...e, st: statFile(file + e.suffix) })).filter((e) => e.st);
    const chosen = copies.find((e) => accepted.has(e.name)) || null;
    const sent = chosen ? { file: file + chosen.suffix, st: chosen.st } : { file, st };
    const headers = {
      'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': kHashedName.test(path.basename(file)) ? kImmutable : 'no-cache',
      // Weak: the same content in another coding is another tag, not another version.
      ETag: `W/"${st.size.toString(16)}-${Math.floor(st.mtimeMs).toString(16)}${chosen ? '-' + chosen.name : ''}"`,
    };
    if (copies.length > 0) headers.Vary = 'Accept-Encoding';
    if (req.headers['if-none-match'] === headers.ETag) {
      res.writeHead(304, headers).end();
      done(304);
      return;
    }
    if (chosen) headers['Content-Encoding'] = chosen.name;
    headers['Content-Length'] = sent.st.size;
    if (req.method === 'HEAD') {
      res.writeHead(200, headers).end();
      done(200, chosen?.name ?? null);
      return;
    }
    // The folder may be replaced by a new release meanwhile: a file gone by now is not found.
    const stream = fs.createReadStream(sent.file);
    stream.once('error', () => {
      if (!res.headersSent) answer(404, {}, 'not found\n');
      else res.destroy();
    });
    stream.once('open', () => {
      res.writeHead(200, headers);
      stream.pipe(res);
      res.once('finish', () => done(200, chosen?.name ?? null, sent.st.size));
    });
  });
  server.setRoot = (dir) => { base = path.resolve(dir); };
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

// node app/web/serve.mjs ROOT [HOST] [PORT]
if (import.meta.url === `file://${process.argv[1]}`) {
  const [root, host = '127.0.0.1', port = '8080'] = process.argv.slice(2);
  const server = await serve(root, { host, port: Number(port) });
  const { address, port: bound } = server.address();
  console.log(`serving ${path.resolve(root)} on http://${address.includes(':') ? `[${address}]` : address}:${bound}/ (Ctrl-C stops)`);
}
