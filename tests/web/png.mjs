// PNG files made by the tests: chunks with their checksums, a header, and
// whole 8-bit RGBA images.
import { deflateSync } from 'node:zlib';

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
export const crc32 = (bytes) => {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
};
const be32 = (v) => { const b = Buffer.alloc(4); b.writeUInt32BE(v >>> 0); return b; };
export const chunk = (type, data) => {
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  return Buffer.concat([be32(data.length), body, be32(crc32(body))]);
};
export const pngSignature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
export const ihdr = (w, h, depth, colour) =>
  chunk('IHDR', Buffer.concat([be32(w), be32(h), Buffer.from([depth, colour, 0, 0, 0])]));

// An 8-bit RGBA PNG of w x h, its pixels [r, g, b, a] from pixel(x, y).
export function rgbaPng(w, h, pixel) {
  const row = 1 + 4 * w;
  const rows = Buffer.alloc(row * h);
  for (let y = 0; y < h; ++y) {
    for (let x = 0; x < w; ++x) rows.set(pixel(x, y), y * row + 1 + 4 * x);
  }
  return Buffer.concat([pngSignature, ihdr(w, h, 8, 6), chunk('IDAT', deflateSync(rows)), chunk('IEND', Buffer.alloc(0))]);
}
