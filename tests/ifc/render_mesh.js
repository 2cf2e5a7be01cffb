// Draws the triangles read_ifc.js wrote (file axes: z up, millimetres) to a PNG, seen from the
// front left and above, flat shaded with each triangle's own colour, so a person can look at an
// exported unit. usage: node render_mesh.js triangles.json out.png [width height]
'use strict';
const fs = require('fs');
const zlib = require('zlib');

const [input, output, w = '960', h = '640'] = process.argv.slice(2);
const W = Number(w), H = Number(h);
const triangles = JSON.parse(fs.readFileSync(input, 'utf8'));

// View: turned 35 degrees about z, then looking 25 degrees down onto it; picture x right, y up,
// and the depth growing away from the eye.
const a = (-35 * Math.PI) / 180, t = (25 * Math.PI) / 180;
function view([x, y, z]) {
  const x1 = x * Math.cos(a) - y * Math.sin(a), y1 = x * Math.sin(a) + y * Math.cos(a);
  return [x1, y1 * Math.sin(t) + z * Math.cos(t), y1 * Math.cos(t) - z * Math.sin(t)];
}
const projected = triangles.map((tri) => ({ p: tri.p.map(view), c: tri.c }));
let lo = [Infinity, Infinity], hi = [-Infinity, -Infinity];
for (const tri of projected) for (const p of tri.p) for (let k = 0; k < 2; ++k) { lo[k] = Math.min(lo[k], p[k]); hi[k] = Math.max(hi[k], p[k]); }
const scale = 0.9 * Math.min(W / (hi[0] - lo[0]), H / (hi[1] - lo[1]));
const toPixel = (p) => [W / 2 + (p[0] - (lo[0] + hi[0]) / 2) * scale, H / 2 - (p[1] - (lo[1] + hi[1]) / 2) * scale, p[2]];

const rgb = Buffer.alloc(W * H * 3, 255);
const depth = new Float64Array(W * H).fill(Infinity);
const light = (() => { const l = [-0.4, 0.7, -0.6]; const n = Math.hypot(...l); return l.map((c) => c / n); })();
for (const tri of projected) {
  const [p0, p1, p2] = tri.p.map(toPixel);
  const u = [p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]], v = [p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]];
  const n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]];
  const len = Math.hypot(...n);
  if (len === 0) continue;
  const shade = 0.35 + 0.65 * Math.abs((n[0] * light[0] + n[1] * light[1] + n[2] * light[2]) / len);
  const alpha = tri.c[3] === undefined ? 1 : tri.c[3];
  const colour = tri.c.slice(0, 3).map((c) => Math.round(255 * Math.min(1, c * shade)));
  const minX = Math.max(0, Math.floor(Math.min(p0[0], p1[0], p2[0]))), maxX = Math.min(W - 1, Math.ceil(Math.max(p0[0], p1[0], p2[0])));
  const minY = Math.max(0, Math.floor(Math.min(p0[1], p1[1], p2[1]))), maxY = Math.min(H - 1, Math.ceil(Math.max(p0[1], p1[1], p2[1])));
  const area = (p1[0] - p0[0]) * (p2[1] - p0[1]) - (p2[0] - p0[0]) * (p1[1] - p0[1]);
  if (area === 0) continue;
  for (let y = minY; y <= maxY; ++y)
    for (let x = minX; x <= maxX; ++x) {
      const px = x + 0.5, py = y + 0.5;
      const w0 = ((p1[0] - px) * (p2[1] - py) - (p2[0] - px) * (p1[1] - py)) / area;
      const w1 = ((p2[0] - px) * (p0[1] - py) - (p0[0] - px) * (p2[1] - py)) / area;
      const w2 = 1 - w0 - w1;
      if (w0 < 0 || w1 < 0 || w2 < 0) continue;
      const z = w0 * p0[2] + w1 * p1[2] + w2 * p2[2];
      const i = y * W + x;
      if (alpha >= 0.99) {
        if (z >= depth[i]) continue;
        depth[i] = z;
        rgb.set(colour, i * 3);
      } else if (z < depth[i]) {
        // See-through parts (the clearance) are blended over what lies behind them.
        for (let k = 0; k < 3; ++k) rgb[i * 3 + k] = Math.round(rgb[i * 3 + k] * (1 - alpha) + colour[k] * alpha);
      }
    }
}

function crc32(buf) {
  let c, crc = 0xffffffff;
  for (let n = 0; n < buf.length; n++) {
    c = (crc ^ buf[n]) & 0xff;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    crc = (crc >>> 8) ^ c;
  }
  return (crc ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const len = Buffer.alloc(4); len.writeUInt32BE(data.length);
  const td = Buffer.concat([Buffer.from(type), data]);
  const crc = Buffer.alloc(4); crc.writeUInt32BE(crc32(td));
  return Buffer.concat([len, td, crc]);
}
const raw = Buffer.alloc((W * 3 + 1) * H);
for (let y = 0; y < H; ++y) rgb.copy(raw, y * (W * 3 + 1) + 1, y * W * 3, (y + 1) * W * 3);
const header = Buffer.alloc(13);
header.writeUInt32BE(W, 0); header.writeUInt32BE(H, 4); header[8] = 8; header[9] = 2;
fs.writeFileSync(output, Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header),
  chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]));
