// A small static file server for the built page (scripts/serve-web, the browser tests): the right
// types for .wasm and .data, no caching, and nothing outside the page's folder.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.json': 'application/json',
  '.png': 'image/png', '.css': 'text/css; charset=utf-8',
};

// Resolves with the listening server; port 0 takes a free one (server.address().port).
export function serve(root, { host = '127.0.0.1', port = 0, log = null } = {}) {
  const base = path.resolve(root);
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://page');
    let file = path.resolve(base, '.' + decodeURIComponent(url.pathname));
    if (file !== base && !file.startsWith(base + path.sep)) { res.writeHead(403).end(); return; }
    fs.stat(file, (err, st) => {
      if (!err && st.isDirectory()) { file = path.join(file, 'index.html'); st = fs.existsSync(file) ? fs.statSync(file) : null; }
      if (err || !st) { res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n'); log?.(`404 ${url.pathname}`); return; }
      res.writeHead(200, {
        'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
        'Content-Length': st.size,
        'Cache-Control': 'no-cache',
      });
      if (req.method === 'HEAD') { res.end(); return; }
      fs.createReadStream(file).pipe(res);
      log?.(`200 ${url.pathname}`);
    });
  });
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
