// Runs on the browser's audio thread: plays the mixer's ring of buffers out of
// the game's shared memory. One flag word per buffer: 1 while the buffer is
// written and not yet played whole. Playing a buffer to its end clears its
// flag and wakes the mixer waiting on that word. The word after the flags
// counts underruns for the engine.
class RingPlayer extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.capture = Boolean(options.processorOptions && options.processorOptions.capture);
    this.ring = null;
    this.index = 0;
    this.offset = 0;
    this.playing = false; // from the first buffer on; before it silence is expected
    this.startedAt = null; // the context's time of the first buffer played
    this.framesOut = 0;
    this.underruns = 0; // quanta that ran out of buffers while playing
    this.silentFrames = 0;
    this.queuedFramesSum = 0;
    this.quanta = 0;
    this.captureChunk = null;
    this.captureFill = 0;
    this.captureFrame = 0;
    this.port.onmessage = (event) => this.onMessage(event.data);
  }

  onMessage(message) {
    if (message.ring) {
      const ring = message.ring;
      const samples = ring.bufferCount * ring.framesPerBuffer * ring.channels;
      this.ring = {
        samples: new Int16Array(ring.memory, ring.samples, samples),
        flags: new Int32Array(ring.memory, ring.flags, ring.bufferCount + 1),
        count: ring.bufferCount,
        frames: ring.framesPerBuffer,
      };
      this.index = 0;
      this.offset = 0;
    }
    if (message.detach) this.ring = null;
  }

  queuedFrames() {
    let frames = 0;
    for (let i = 0; i < this.ring.count; ++i) if (Atomics.load(this.ring.flags, i) !== 0) frames += this.ring.frames;
    return Math.max(0, frames - this.offset);
  }

  process(inputs, outputs) {
    const output = outputs[0];
    const left = output[0];
    const right = output.length > 1 ? output[1] : null;
    const length = left.length;
    let done = 0;
    const ring = this.ring;
    if (ring) {
      if (this.playing) this.queuedFramesSum += this.queuedFrames();
      while (done < length && Atomics.load(ring.flags, this.index) !== 0) {
        if (!this.playing) this.startedAt = currentTime + done / sampleRate;
        this.playing = true;
        const take = Math.min(length - done, ring.frames - this.offset);
        let at = (this.index * ring.frames + this.offset) * 2;
        for (let k = done; k < done + take; ++k, at += 2) {
          left[k] = ring.samples[at] / 32768;
          if (right) right[k] = ring.samples[at + 1] / 32768;
        }
        done += take;
        this.offset += take;
        if (this.offset === ring.frames) {
          Atomics.store(ring.flags, this.index, 0);
          Atomics.notify(ring.flags, this.index);
          this.index = (this.index + 1) % ring.count;
          this.offset = 0;
        }
      }
    }
    if (done < length) {
      left.fill(0, done);
      if (right) right.fill(0, done);
      if (this.playing) {
        this.underruns += 1;
        this.silentFrames += length - done;
        if (ring) Atomics.add(ring.flags, ring.count, 1);
      }
    }
    if (!this.playing) return true;
    if (this.capture) this.copyOut(left, right || left);
    this.framesOut += length;
    this.quanta += 1;
    if (this.quanta % 32 === 0) this.postStats();
    return true;
  }

  postStats() {
    this.port.postMessage({
      stats: {
        framesOut: this.framesOut,
        underruns: this.underruns,
        silentFrames: this.silentFrames,
        startedAt: this.startedAt,
        averageQueuedFrames: this.quanta > 0 ? this.queuedFramesSum / this.quanta : 0,
      },
    });
  }

  // The test's copy of what was played, in chunks of interleaved 16-bit frames.
  copyOut(left, right) {
    const chunkFrames = 8192;
    for (let k = 0; k < left.length; ++k) {
      if (!this.captureChunk) {
        this.captureChunk = new Int16Array(chunkFrames * 2);
        this.captureFill = 0;
        this.captureFrame = this.framesOut + k;
      }
      this.captureChunk[this.captureFill * 2] = Math.max(-32768, Math.min(32767, Math.round(left[k] * 32768)));
      this.captureChunk[this.captureFill * 2 + 1] = Math.max(-32768, Math.min(32767, Math.round(right[k] * 32768)));
      this.captureFill += 1;
      if (this.captureFill === chunkFrames) {
        const samples = this.captureChunk;
        this.port.postMessage({ capture: { frame: this.captureFrame, samples } }, [samples.buffer]);
        this.captureChunk = null;
      }
    }
  }
}

registerProcessor('velkor-ring-player', RingPlayer);
