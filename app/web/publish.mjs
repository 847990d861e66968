// Turns what emscripten linked (laptown.js, .wasm, .data) and the page's own files into the folder
// that is served: the heavy files under names that carry their content's hash, so a browser keeps
// them for good and a new release never meets an old copy; index.html naming them (and their sizes,
// for the loading bar); the service worker told which files make this release; and a brotli and a
// gzip copy beside every file worth compressing, for the server to send instead.
//
//   node app/web/publish.mjs --linked DIR --source app/web --out DIR
//
// The new folder is written beside --out and then put in its place, so a server never serves half
// of a release.
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

// Files that get a hashed name, and where each comes from.
const kHashed = [
  { name: 'laptown.wasm', from: 'linked' },
  { name: 'laptown.data', from: 'linked' },
  { name: 'laptown.js', from: 'linked' },
  { name: 'page.js', from: 'source' },
];
// Files served under their own names: the browser checks them on every load.
const kPlain = ['manifest.webmanifest', 'icons/icon-192.png', 'icons/icon-512.png'];
const kCompressed = new Set(['.html', '.js', '.wasm', '.data', '.webmanifest', '.json']);
const kReleaseLine = /^const kRelease = \{ version: 'dev', files: \[\] \};.*$/m;

export const hashOf = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');
const hashedName = (name, bytes) => name.replace(/\.([a-z0-9]+)$/, `.${hashOf(bytes).slice(0, 10)}.$1`);

export function compress(bytes) {
  return {
    br: zlib.brotliCompressSync(bytes, {
      params: {
        [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
        [zlib.constants.BROTLI_PARAM_LGWIN]: zlib.constants.BROTLI_MAX_WINDOW_BITS,
        [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
      },
    }),
    gz: zlib.gzipSync(bytes, { level: 9, memLevel: 9 }),
  };
}

function read(dir, name, what) {
  const file = path.join(dir, name);
  try {
    return fs.readFileSync(file);
  } catch (e) {
    throw new Error(`publish: ${what} ${file} cannot be read: ${e.message}`);
  }
}

// Replaces `from` in `text` (of the file `what`), which must be there.
function replaceIn(text, from, to, what) {
  if (!text.includes(from)) throw new Error(`publish: ${what} has no ${from} to fill in`);
  return text.split(from).join(to);
}

// Writes the release into `out`; returns {version, files: [{name, served, raw, br, gz}]}.
// `compress: false` leaves out the compressed copies (a quick release for a test).
export function publish({ linked, source, out, compress: compressed = true }) {
  const files = new Map();  // served name -> bytes
  const report = [];
  let index = read(source, 'index.html', 'the page').toString('utf8');
  const release = [];
  for (const { name, from } of kHashed) {
    const bytes = read(from === 'linked' ? linked : source, name, from === 'linked' ? 'the linked game' : 'the page');
    const served = hashedName(name, bytes);
    // Each is named in index.html as href="NAME" data-bytes="" (a preload) or src="NAME".
    const sized = `href="${name}" data-bytes=""`;
    if (index.includes(sized)) index = index.split(sized).join(`href="${served}" data-bytes="${bytes.length}"`);
    else index = replaceIn(index, `src="${name}"`, `src="${served}"`, 'index.html');
    files.set(served, bytes);
    release.push(served);
    report.push({ name, served });
  }
  for (const name of kPlain) {
    files.set(name, read(source, name, 'the page'));
    report.push({ name, served: name });
  }
  release.push('manifest.webmanifest');

  // The release's version: everything it serves, index.html and the worker's own code included.
  const sw = read(source, 'sw.js', 'the page').toString('utf8');
  const version = hashOf([index, sw, ...[...files.keys()].sort().map((k) => hashOf(files.get(k)))].join('\n')).slice(0, 12);
  index = replaceIn(index, '<meta name="laptown-version" content="dev">', `<meta name="laptown-version" content="${version}">`, 'index.html');
  if (!kReleaseLine.test(sw)) throw new Error(`publish: ${path.join(source, 'sw.js')} has no "const kRelease = { version: 'dev', files: [] };" line to fill in`);
  const worker = sw.replace(kReleaseLine, `const kRelease = ${JSON.stringify({ version, files: release })};`);
  files.set('index.html', Buffer.from(index));
  files.set('sw.js', Buffer.from(worker));
  report.push({ name: 'index.html', served: 'index.html' }, { name: 'sw.js', served: 'sw.js' });

  const parent = path.dirname(path.resolve(out));
  fs.mkdirSync(parent, { recursive: true });
  const fresh = fs.mkdtempSync(path.join(parent, `.${path.basename(out)}.new-`));
  fs.chmodSync(fresh, 0o755);  // mkdtemp makes it private; a web server of another user reads it
  for (const [name, bytes] of files) {
    const file = path.join(fresh, name);
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, bytes);
    const entry = report.find((r) => r.served === name);
    entry.raw = bytes.length;
    if (!compressed || !kCompressed.has(path.extname(name))) continue;
    const { br, gz } = compress(bytes);
    // A copy no smaller than the file would only cost the browser a decoder.
    if (br.length < bytes.length) { fs.writeFileSync(file + '.br', br); entry.br = br.length; }
    if (gz.length < bytes.length) { fs.writeFileSync(file + '.gz', gz); entry.gz = gz.length; }
  }
  const old = fs.existsSync(out) ? fs.mkdtempSync(path.join(parent, `.${path.basename(out)}.old-`)) : null;
  if (old) fs.renameSync(out, path.join(old, 'page'));
  fs.renameSync(fresh, out);
  if (old) fs.rmSync(old, { recursive: true, force: true });
  return { version, files: report };
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const args = {};
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; i += 2) {
    const key = argv[i].replace(/^--/, '');
    if (!['linked', 'source', 'out'].includes(key) || argv[i + 1] === undefined) {
      console.error('usage: node app/web/publish.mjs --linked DIR --source DIR --out DIR');
      process.exit(2);
    }
    args[key] = argv[i + 1];
  }
  if (!args.linked || !args.source || !args.out) {
    console.error('usage: node app/web/publish.mjs --linked DIR --source DIR --out DIR');
    process.exit(2);
  }
  try {
    const { version, files } = publish(args);
    const kb = (n) => (n === undefined ? '-' : `${(n / 1024).toFixed(0)} KB`);
    console.log(`publish: release ${version} in ${args.out}`);
    for (const f of files) console.log(`  ${f.served.padEnd(28)} ${kb(f.raw).padStart(8)} raw ${kb(f.gz).padStart(8)} gzip ${kb(f.br).padStart(8)} brotli`);
  } catch (e) {
    console.error(e.message);
    process.exit(1);
  }
}
