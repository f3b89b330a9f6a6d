// Measures on captured 16-bit stereo: what the browser test asks of the
// sound the worklet played. Levels are in dB relative to full scale.

// Interleaved 16-bit stereo as two Float32 channels.
export function splitStereo(interleaved) {
  const frames = interleaved.length >> 1;
  const left = new Float32Array(frames);
  const right = new Float32Array(frames);
  for (let i = 0; i < frames; i++) {
    left[i] = interleaved[2 * i] / 32768;
    right[i] = interleaved[2 * i + 1] / 32768;
  }
  return { left, right };
}

function toDb(meanSquare) {
  return 10 * Math.log10(meanSquare + 1e-12);
}

// Levels of the mid (L + R) / 2 and side (L - R) / 2 signals and of each ear.
// A plain sound is the same in both ears and has no side; positional ones do.
export function levels({ left, right }) {
  let mid = 0;
  let side = 0;
  let l = 0;
  let r = 0;
  for (let i = 0; i < left.length; i++) {
    const m = (left[i] + right[i]) / 2;
    const s = (left[i] - right[i]) / 2;
    mid += m * m;
    side += s * s;
    l += left[i] * left[i];
    r += right[i] * right[i];
  }
  const n = Math.max(1, left.length);
  return { mid: toDb(mid / n), side: toDb(side / n), left: toDb(l / n), right: toDb(r / n) };
}

// How much louder the left ear is than the right, in dB.
export function balance(stereo) {
  const { left, right } = levels(stereo);
  return left - right;
}

// The level of the mid signal's high end (second difference: rises 12 dB per
// octave), in blocks of `blockSeconds`. Footsteps and shots are short
// broadband bursts that stand out there.
export function highBandBlocks({ left, right }, rate, blockSeconds = 0.05) {
  const block = Math.max(1, Math.round(rate * blockSeconds));
  const out = [];
  let previous = 0;
  let beforePrevious = 0;
  let sum = 0;
  let count = 0;
  for (let i = 0; i < left.length; i++) {
    const m = (left[i] + right[i]) / 2;
    const high = m - 2 * previous + beforePrevious;
    beforePrevious = previous;
    previous = m;
    sum += high * high;
    if (++count === block) {
      out.push(toDb(sum / count));
      sum = 0;
      count = 0;
    }
  }
  return out;
}

function median(values) {
  if (values.length === 0) return -120;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[sorted.length >> 1];
}

// Bursts: blocks at least `riseDb` above the window's median high band whose
// previous block was not, so one burst counts once.
export function countBursts(stereo, rate, riseDb = 10) {
  const blocks = highBandBlocks(stereo, rate);
  const floor = median(blocks);
  let bursts = 0;
  for (let i = 0; i < blocks.length; i++) {
    const loud = blocks[i] >= floor + riseDb;
    const wasLoud = i > 0 && blocks[i - 1] >= floor + riseDb;
    if (loud && !wasLoud) bursts++;
  }
  return { bursts, floor };
}

// Samples at full scale (either sign) in interleaved 16-bit audio: clipped.
export function fullScaleSamples(interleaved) {
  let count = 0;
  for (const value of interleaved) if (value === 32767 || value === -32768) count++;
  return count;
}

// Dropouts as a listener hears them in interleaved 16-bit stereo: runs of
// exact zeros in both ears of at least `minFrames` (13 frames, 0.3 ms at
// 44.1 kHz) and at most `maxFrames`, with sound on both sides (the 10 ms
// before and after louder than `floorDb`). Digital silence between sounds
// has quiet sides; longer runs are counted apart as silences.
export function countDropouts(interleaved, rate, { minFrames = 13, maxSeconds = 0.1, floorDb = -50 } = {}) {
  const frames = interleaved.length >> 1;
  const side = Math.round(rate * 0.01);
  const maxFrames = Math.round(rate * maxSeconds);
  const loud = (from, to) => {
    let sum = 0;
    for (let i = from * 2; i < to * 2; i++) sum += (interleaved[i] / 32768) ** 2;
    return toDb(sum / Math.max(1, (to - from) * 2)) > floorDb;
  };
  const result = { runs: 0, frames: 0, longestFrames: 0, silences: 0 };
  let start = -1;
  for (let f = 0; f <= frames; f++) {
    const zero = f < frames && interleaved[2 * f] === 0 && interleaved[2 * f + 1] === 0;
    if (zero) {
      if (start < 0) start = f;
      continue;
    }
    if (start < 0) continue;
    const length = f - start;
    const inside = start >= side && f + side <= frames;
    if (length >= minFrames && inside && loud(start - side, start) && loud(f, f + side)) {
      if (length <= maxFrames) {
        result.runs++;
        result.frames += length;
        result.longestFrames = Math.max(result.longestFrames, length);
      } else {
        result.silences++;
      }
    }
    start = -1;
  }
  return result;
}
