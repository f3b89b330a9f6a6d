// NEVRIN 3D in the browser: the page around the game. It loads the game's
// files with progress, lays the canvas out letterboxed, starts the sound on
// the first key press (browsers allow sound only after one) and shows what the
// engine tells it. The game itself is nevrin3d.js (the web host, engine and
// game built with Emscripten); this file talks to it through `Module`.
'use strict';

const velkorPage = (() => {
  const params = new URLSearchParams(location.search);
  // ?test: the browser test's hooks, and the worklet copies what it plays.
  const testing = params.has('test');

  const gameArea = document.getElementById('game');
  const canvas = document.getElementById('canvas');
  const statusLine = document.getElementById('status');
  const progressBar = document.getElementById('progress');
  const fatalBox = document.getElementById('fatal');

  const texts = {
    loading: (percent) => `Загрузка: ${percent}%`,
    pressKey: 'Нажмите любую клавишу, чтобы включить звук.',
    soundOn: 'Звук включён. Нажмите любую клавишу, чтобы начать.',
    soundIsOn: 'Звук включён.',
    noSharedMemory:
      'Браузер не дал игре общую память (SharedArrayBuffer). Откройте игру через её сервер: ' +
      'он шлёт нужные заголовки (scripts/play_web.sh).',
    noAudio: 'Звук не включился: ',
    loadFailed: 'Не удалось загрузить ',
    stopped: (code) => `Игра остановлена (код ${code}).`,
  };

  let gameStopped = false;
  function say(text) {
    if (!gameStopped) statusLine.textContent = text;
  }

  function showFatal(text) {
    fatalBox.hidden = false;
    fatalBox.textContent = `Velkor Engine\n${text}`;
  }

  // ---- Canvas: the largest 16:9 box in the game area, in device pixels ----
  const aspect = 16 / 9;
  let runtimeReady = false;
  function layOutCanvas() {
    const area = gameArea.getBoundingClientRect();
    let width = area.width;
    let height = width / aspect;
    if (height > area.height) {
      height = area.height;
      width = height * aspect;
    }
    width = Math.max(1, Math.floor(width));
    height = Math.max(1, Math.floor(height));
    canvas.style.width = `${width}px`;
    canvas.style.height = `${height}px`;
    if (runtimeReady) {
      const ratio = window.devicePixelRatio || 1;
      Module._velkor_web_set_canvas_size(Math.round(width * ratio), Math.round(height * ratio));
    }
  }
  window.addEventListener('resize', layOutCanvas);
  layOutCanvas();

  // ---- Frames: the engine thread's pixels, as an ImageData ----
  let canvasView = null;
  let framesShown = 0;
  function showFrame(image) {
    if (canvas.width !== image.width || canvas.height !== image.height) {
      canvas.width = image.width;
      canvas.height = image.height;
    }
    if (!canvasView) canvasView = canvas.getContext('2d', { alpha: false });
    canvasView.putImageData(image, 0, 0);
    framesShown++;
  }

  // ---- log.txt: kept in memory and echoed to the console line by line ----
  const logBytes = [];
  let logLineStart = 0;
  function onLogByte(byte) {
    logBytes.push(byte);
    if (byte !== 10) return;
    const line = new TextDecoder().decode(new Uint8Array(logBytes.slice(logLineStart)));
    logLineStart = logBytes.length;
    const text = line.replace(/\r?\n$/, '');
    if (text) console.log(`[log.txt] ${text}`);
  }
  function logText() {
    return new TextDecoder().decode(new Uint8Array(logBytes));
  }

  // ---- The game's files, fetched with progress from the manifest ----
  async function fetchWithProgress(url, onBytes) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
    const reader = response.body.getReader();
    const chunks = [];
    let received = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      received += value.length;
      onBytes(value.length);
    }
    const bytes = new Uint8Array(received);
    let at = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, at);
      at += chunk.length;
    }
    return bytes;
  }

  async function loadGameFiles() {
    const manifestResponse = await fetch('data/files.json');
    if (!manifestResponse.ok) throw new Error(`data/files.json: ${manifestResponse.status}`);
    const manifest = await manifestResponse.json();
    const total = manifest.files.reduce((sum, file) => sum + file.bytes, 0);
    let loaded = 0;
    const report = (count) => {
      loaded += count;
      const fraction = total > 0 ? Math.min(1, loaded / total) : 1;
      progressBar.value = fraction;
      say(texts.loading(Math.floor(fraction * 100)));
    };
    report(0);
    const files = [];
    for (const file of manifest.files) {
      files.push({ name: file.name, bytes: await fetchWithProgress(file.name, report) });
    }
    return files;
  }

  // ---- Sound: a worklet plays the mixer's ring out of shared memory ----
  const sound = {
    context: null,
    node: null,
    ring: null,
    starting: false,
    stats: null,
    statsAt: 0,
    captured: [],
    voicedLine: fetch('sound_on.wav').then((r) => (r.ok ? r.arrayBuffer() : null)).catch(() => null),
    voicedLineSource: null,
    // While the page speaks its line the game's sound waits (the mixer on a
    // full ring), so the two never talk at once and the title music starts
    // from its beginning when the line ends.
    holdingGame: true,
    voicedLineTimes: null, // for the test: the line's start and end in the context's time
  };

  function connectRing() {
    if (!sound.node || !sound.ring || sound.holdingGame) return;
    if (sound.ring.framesPerSecond !== sound.context.sampleRate) {
      console.error(`The mixer plays at ${sound.ring.framesPerSecond} Hz, the audio context at ${sound.context.sampleRate} Hz.`);
    }
    sound.node.port.postMessage({ ring: sound.ring });
  }

  function onWorkletMessage(event) {
    const message = event.data;
    if (message.stats) {
      sound.stats = message.stats;
      sound.statsAt = performance.now();
    }
    if (message.capture) sound.captured.push(message.capture);
  }

  function releaseGameSound() {
    if (!sound.holdingGame) return;
    sound.holdingGame = false;
    sound.voicedLineSource = null;
    connectRing();
  }

  // The voiced line is spoken at half its recorded level: espeak-ng peaks at
  // full scale, about as loud as the game's own voices at half.
  const voicedLineGain = 0.5;

  async function playVoicedLine(context) {
    const bytes = sound.voicedLine && (await sound.voicedLine);
    if (!bytes) return;
    const buffer = await context.decodeAudioData(bytes);
    const gain = new GainNode(context, { gain: voicedLineGain });
    gain.connect(context.destination);
    const source = new AudioBufferSourceNode(context, { buffer });
    source.connect(gain);
    source.onended = () => {
      // Once said, the prompt to start would be stale: the game has its own.
      say(texts.soundIsOn);
      if (sound.voicedLineTimes) sound.voicedLineTimes.endedAt = Math.min(context.currentTime, sound.voicedLineTimes.endedAt);
      releaseGameSound();
    };
    let peak = 0;
    for (let c = 0; c < buffer.numberOfChannels; c++) {
      for (const value of buffer.getChannelData(c)) peak = Math.max(peak, Math.abs(value));
    }
    const startAt = context.currentTime;
    source.start(startAt);
    sound.voicedLineSource = source;
    sound.voicedLineTimes = { startedAt: startAt, endedAt: startAt + buffer.duration, peak: peak * voicedLineGain };
  }

  // A key pressed while the line speaks cuts it short: the player who knows
  // the way in need not wait, and the key goes on to the game.
  function cutVoicedLine() {
    if (!sound.voicedLineSource) return;
    const source = sound.voicedLineSource;
    sound.voicedLineSource = null;
    source.stop();
  }

  // Called inside the key press that allows sound: the context is made and
  // resumed there, the rest may follow asynchronously.
  async function startSound() {
    if (sound.starting) return;
    sound.starting = true;
    try {
      const context = new AudioContext({ sampleRate: 44100, latencyHint: 'interactive' });
      sound.context = context;
      context.resume();
      await context.audioWorklet.addModule('audio_worklet.js');
      const node = new AudioWorkletNode(context, 'velkor-ring-player', {
        numberOfInputs: 0,
        numberOfOutputs: 1,
        outputChannelCount: [2],
        processorOptions: { capture: testing },
      });
      node.port.onmessage = onWorkletMessage;
      node.connect(context.destination);
      sound.node = node;
      connectRing();
      say(texts.soundOn);
      await playVoicedLine(context);
      if (!sound.voicedLineSource) releaseGameSound();
    } catch (error) {
      console.error(error);
      say(texts.noAudio + error.message);
      releaseGameSound();
    }
  }

  // The first key press (or click) turns the sound on. That key is the
  // page's, not the game's: the title screen would otherwise take it as
  // "start" before the player heard anything.
  let swallowedCode = null;
  window.addEventListener(
    'keydown',
    (event) => {
      if (event.altKey && (event.code === 'Enter' || event.code === 'NumpadEnter')) {
        event.preventDefault();
        if (!event.repeat) toggleFullscreen();
        return;
      }
      if (sound.starting) {
        if (!event.repeat) cutVoicedLine();
        return;
      }
      event.stopImmediatePropagation();
      event.preventDefault();
      swallowedCode = event.code;
      startSound();
    },
    true,
  );
  window.addEventListener(
    'keyup',
    (event) => {
      if (swallowedCode === null || event.code !== swallowedCode) return;
      swallowedCode = null;
      event.stopImmediatePropagation();
    },
    true,
  );
  gameArea.addEventListener('pointerdown', () => {
    gameArea.focus();
    startSound();
  });

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch(() => {});
  }

  // The runtime ends by throwing an ExitStatus through whatever ran on this
  // thread; the page has already said that the game stopped.
  window.addEventListener('error', (event) => {
    if (event.error && event.error.name === 'ExitStatus') event.preventDefault();
  });

  // ---- The game ----
  const gameFiles = crossOriginIsolated ? loadGameFiles() : null;

  window.Module = {
    canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    preRun: [
      () => {
        const FS = Module.FS;
        FS.createDevice('/', 'log.txt', null, onLogByte);
        Module.addRunDependency('velkor-game-files');
        gameFiles
          .then((files) => {
            for (const file of files) {
              const folder = file.name.slice(0, file.name.lastIndexOf('/'));
              if (folder && !FS.analyzePath(`/${folder}`).exists) FS.mkdirTree(`/${folder}`);
              FS.writeFile(`/${file.name}`, file.bytes);
            }
            progressBar.hidden = true;
            say(sound.starting ? texts.soundOn : texts.pressKey);
            Module.removeRunDependency('velkor-game-files');
          })
          .catch((error) => {
            console.error(error);
            say(texts.loadFailed + error.message);
          });
      },
    ],
    onRuntimeInitialized: () => {
      runtimeReady = true;
      layOutCanvas();
    },
    onExit: (code) => {
      say(texts.stopped(code));
      gameStopped = true;
    },
    velkorAttachAudio: (ring) => {
      sound.ring = ring;
      connectRing();
    },
    velkorDetachAudio: () => {
      sound.ring = null;
      if (sound.node) sound.node.port.postMessage({ detach: true });
    },
    velkorShowFatal: showFatal,
    velkorShowFrame: showFrame,
  };

  if (!crossOriginIsolated) {
    say(texts.noSharedMemory);
    progressBar.hidden = true;
  } else {
    const script = document.createElement('script');
    script.src = 'nevrin3d.js';
    document.body.appendChild(script);
  }

  // ---- Hooks for the browser test (?test) ----
  function soundStats() {
    const stats = sound.stats ? { ...sound.stats } : null;
    if (stats) stats.framesNow = stats.framesOut + Math.round(((performance.now() - sound.statsAt) / 1000) * 44100);
    return {
      state: sound.context ? sound.context.state : 'none',
      baseLatency: sound.context ? sound.context.baseLatency : null,
      outputLatency: sound.context ? sound.context.outputLatency : null,
      voicedLine: sound.voicedLineTimes,
      worklet: stats,
    };
  }

  // Interleaved 16-bit stereo frames [from, to) of what the worklet played,
  // as base64.
  function audioSlice(from, to) {
    const out = new Int16Array(Math.max(0, to - from) * 2);
    for (const chunk of sound.captured) {
      const chunkFrames = chunk.samples.length / 2;
      const start = Math.max(from, chunk.frame);
      const end = Math.min(to, chunk.frame + chunkFrames);
      if (start >= end) continue;
      out.set(chunk.samples.subarray((start - chunk.frame) * 2, (end - chunk.frame) * 2), (start - from) * 2);
    }
    return toBase64(out);
  }

  function toBase64(samples) {
    const bytes = new Uint8Array(samples.buffer, samples.byteOffset, samples.byteLength);
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(binary);
  }

  // Everything the worklet played since the last call, handed over and
  // forgotten here, so a long session keeps none of it: { frame, samples }
  // with the first frame's number and interleaved 16-bit stereo as base64.
  function drainAudio() {
    const chunks = sound.captured;
    sound.captured = [];
    if (chunks.length === 0) return { frame: null, samples: '' };
    const out = new Int16Array(chunks.reduce((sum, chunk) => sum + chunk.samples.length, 0));
    let at = 0;
    for (const chunk of chunks) {
      out.set(chunk.samples, at);
      at += chunk.samples.length;
    }
    return { frame: chunks[0].frame, samples: toBase64(out) };
  }

  // Shares of white, red and black pixels in a box given in the game's
  // 1920 x 1080 coordinates (x right, y down), read back from the canvas.
  function canvasRegion(x0, y0, x1, y1) {
    const copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    const context = copy.getContext('2d');
    context.drawImage(canvas, 0, 0);
    const sx = canvas.width / 1920;
    const sy = canvas.height / 1080;
    const left = Math.floor(x0 * sx);
    const top = Math.floor(y0 * sy);
    const width = Math.max(1, Math.floor((x1 - x0) * sx));
    const height = Math.max(1, Math.floor((y1 - y0) * sy));
    const data = context.getImageData(left, top, width, height).data;
    let white = 0;
    let red = 0;
    let black = 0;
    for (let i = 0; i < data.length; i += 4) {
      const [r, g, b] = [data[i], data[i + 1], data[i + 2]];
      if (r > 200 && g > 200 && b > 200) white++;
      else if (r > 150 && g < 90 && b < 90) red++;
      else if (r < 24 && g < 24 && b < 24) black++;
    }
    const count = data.length / 4;
    return { white: white / count, black: black / count, redPixels: red, width: canvas.width, height: canvas.height };
  }

  function frameStats() {
    return {
      frames: Module._velkor_web_frames_presented(),
      framesShown,
      engineBusySeconds: Module._velkor_web_engine_busy_seconds(),
    };
  }

  return testing
    ? { soundStats, audioSlice, drainAudio, canvasRegion, frameStats, logText, canvasPng: () => canvas.toDataURL('image/png') }
    : { logText };
})();
