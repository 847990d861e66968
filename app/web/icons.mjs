// The page's icons, cut from a picture the game's own renderer drew (scripts/make-icons takes it
// with laptown-headless --screenshot): a square of it, scaled down to each icon size and written
// opaque, full to the edges, so it serves as a maskable icon too (the launcher's mask only ever
// cuts into the border).
//
//   node app/web/icons.mjs PICTURE.png X Y SIDE OUT_DIR      writes OUT_DIR/icon-192.png, icon-512.png
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

export const kIconSizes = [192, 512];
const kSignature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

// CRC-32 of PNG chunks (polynomial 0xEDB88320).
const kCrcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = kCrcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// An 8-bit RGB or RGBA PNG, not interlaced (what the renderer's screenshots are), as
// {width, height, rgba}. Anything else is refused with a message naming the file.
export function readPng(bytes, name = 'the picture') {
  if (bytes.length < 8 || !bytes.subarray(0, 8).equals(kSignature)) throw new Error(`${name} is not a PNG file`);
  let width = 0, height = 0, channels = 0;
  const data = [];
  for (let at = 8; at + 8 <= bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    if (at + 12 + length > bytes.length) throw new Error(`${name}: the ${type} chunk runs past the end of the file`);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const [depth, colour, , , interlace] = body.subarray(8, 13);
      channels = { 2: 3, 6: 4 }[colour] || 0;
      if (depth !== 8 || !channels || interlace !== 0)
        throw new Error(`${name}: only 8-bit RGB or RGBA pictures without interlacing are read (depth ${depth}, colour type ${colour}, interlace ${interlace})`);
    } else if (type === 'IDAT') {
      data.push(body);
    } else if (type === 'IEND') {
      break;
    }
    at += 12 + length;
  }
  if (!width || !height) throw new Error(`${name} has no picture header`);
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  if (raw.length < height * (stride + 1)) throw new Error(`${name}: the picture data is shorter than ${width}x${height}`);
  const rgba = new Uint8Array(width * height * 4);
  let previous = new Uint8Array(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const row = new Uint8Array(stride);
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? row[i - channels] : 0;
      const b = previous[i];
      const c = i >= channels ? previous[i - channels] : 0;
      const predicted = [0, a, b, (a + b) >> 1, paeth(a, b, c)][filter];
      if (predicted === undefined) throw new Error(`${name}: row ${y} has an unknown filter ${filter}`);
      row[i] = (line[i] + predicted) & 0xff;
    }
    for (let x = 0; x < width; ++x) {
      for (let k = 0; k < 4; ++k) rgba[(y * width + x) * 4 + k] = k < channels ? row[x * channels + k] : 255;
    }
    previous = row;
  }
  return { width, height, rgba };
}

// An opaque RGB PNG of the picture; each row filtered the way that leaves the smallest sum.
export function writePng({ width, height, rgba }) {
  const stride = width * 3;
  const rows = [];
  let previous = new Uint8Array(stride);
  for (let y = 0; y < height; ++y) {
    const row = new Uint8Array(stride);
    for (let x = 0; x < width; ++x) for (let k = 0; k < 3; ++k) row[x * 3 + k] = rgba[(y * width + x) * 4 + k];
    let best = null;
    for (let filter = 0; filter < 5; ++filter) {
      const out = new Uint8Array(stride + 1);
      out[0] = filter;
      let sum = 0;
      for (let i = 0; i < stride; ++i) {
        const a = i >= 3 ? row[i - 3] : 0, b = previous[i], c = i >= 3 ? previous[i - 3] : 0;
        const v = (row[i] - [0, a, b, (a + b) >> 1, paeth(a, b, c)][filter]) & 0xff;
        out[i + 1] = v;
        sum += v < 128 ? v : 256 - v;
      }
      if (!best || sum < best.sum) best = { sum, out };
    }
    rows.push(best.out);
    previous = row;
  }
  const chunk = (type, body) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(body.length, 0);
    head.write(type, 4, 'latin1');
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])), 0);
    return Buffer.concat([head, body, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  return Buffer.concat([kSignature, chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(Buffer.concat(rows), { level: 9, memLevel: 9 })), chunk('IEND', Buffer.alloc(0))]);
}

// The square [x, x+side) x [y, y+side) of `picture`, scaled to size x size by averaging the area
// each new pixel covers, in linear light (so thin bright lines keep their brightness).
export function cutSquare(picture, x, y, side, size) {
  if (x < 0 || y < 0 || side <= 0 || x + side > picture.width || y + side > picture.height)
    throw new Error(`the square ${side} at (${x}, ${y}) does not fit in the ${picture.width}x${picture.height} picture`);
  const toLinear = Array.from({ length: 256 }, (_, v) => Math.pow(v / 255, 2.2));
  const out = new Uint8Array(size * size * 4);
  const scale = side / size;
  // Each output column's (and row's) source pixels with their weights.
  const spans = Array.from({ length: size }, (_, i) => {
    const from = i * scale, to = (i + 1) * scale;
    const taps = [];
    for (let s = Math.floor(from); s < Math.ceil(to); ++s) {
      const w = Math.min(to, s + 1) - Math.max(from, s);
      if (w > 1e-9) taps.push([s, w / scale]);
    }
    return taps;
  });
  for (let oy = 0; oy < size; ++oy) {
    for (let ox = 0; ox < size; ++ox) {
      const sum = [0, 0, 0];
      for (const [sy, wy] of spans[oy]) {
        for (const [sx, wx] of spans[ox]) {
          const p = ((y + sy) * picture.width + (x + sx)) * 4;
          for (let k = 0; k < 3; ++k) sum[k] += toLinear[picture.rgba[p + k]] * wx * wy;
        }
      }
      const o = (oy * size + ox) * 4;
      for (let k = 0; k < 3; ++k) out[o + k] = Math.round(Math.pow(Math.min(1, sum[k]), 1 / 2.2) * 255);
      out[o + 3] = 255;
    }
  }
  return { width: size, height: size, rgba: out };
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [file, x, y, side, outDir] = process.argv.slice(2);
  if (!outDir) {
    console.error('usage: node app/web/icons.mjs PICTURE.png X Y SIDE OUT_DIR');
    process.exit(2);
  }
  try {
    const picture = readPng(fs.readFileSync(file), file);
    fs.mkdirSync(outDir, { recursive: true });
    for (const size of kIconSizes) {
      const out = path.join(outDir, `icon-${size}.png`);
      fs.writeFileSync(out, writePng(cutSquare(picture, Number(x), Number(y), Number(side), size)));
      console.log(`icons: ${out} (${(fs.statSync(out).size / 1024).toFixed(0)} KB)`);
    }
  } catch (e) {
    console.error(`icons: ${e.message}`);
    process.exit(1);
  }
}
