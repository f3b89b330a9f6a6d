// The dropout count the soak session relies on, on made-up sound: a tone at
// -20 dB with holes of exact zeros cut into it.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { countDropouts } from './sound_checks.mjs';

const rate = 44100;

// One second of stereo tone with `holes` ([start frame, length]) zeroed, and
// optionally everything from `quietFrom` on at `quietLevel` (0: silent).
function tone(holes, { quietFrom = Infinity, quietLevel = 0 } = {}) {
  const out = new Int16Array(rate * 2);
  for (let f = 0; f < rate; f++) {
    const level = f >= quietFrom ? quietLevel : 0.1;
    const value = Math.round(Math.sin((2 * Math.PI * 440 * f) / rate) * level * 32767) || 1;
    out[2 * f] = level === 0 ? 0 : value;
    out[2 * f + 1] = level === 0 ? 0 : value;
  }
  for (const [start, length] of holes) out.fill(0, start * 2, (start + length) * 2);
  return out;
}

test('runs of exact zeros inside sound are dropouts from 13 samples on', () => {
  const cases = [
    { name: 'no hole', holes: [], runs: 0 },
    { name: '12 samples', holes: [[10000, 12]], runs: 0 },
    { name: '13 samples (0.3 ms)', holes: [[10000, 13]], runs: 1, frames: 13 },
    { name: 'three holes of 128 (underrun quanta)', holes: [[5000, 128], [20000, 128], [30000, 128]], runs: 3, frames: 384 },
    { name: 'at the very start: no sound before it', holes: [[0, 200]], runs: 0 },
    { name: 'at the very end: no sound after it', holes: [[rate - 200, 200]], runs: 0 },
  ];
  for (const c of cases) {
    const result = countDropouts(tone(c.holes), rate);
    assert.equal(result.runs, c.runs, c.name);
    if (c.frames !== undefined) assert.equal(result.frames, c.frames, c.name);
  }
});

test('silence between sounds and long holes are not counted as dropouts', () => {
  // A hole of 200 ms inside sound: a silence, counted apart.
  const long = countDropouts(tone([[10000, rate / 5]]), rate);
  assert.equal(long.runs, 0);
  assert.equal(long.silences, 1);
  // Zeros after the sound has faded to near silence (-70 dB): digital silence.
  const faded = countDropouts(tone([[30000, 100]], { quietFrom: 29000, quietLevel: 0.0003 }), rate);
  assert.equal(faded.runs, 0);
});
