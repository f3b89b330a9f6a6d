#!/usr/bin/env node
// The web build's figures, measured in Debian's chromium (headless, software
// WebGL): the time from page load to the title screen, and over a minute of
// play (walking and turning) the CPU time per frame, the audio underruns and
// the ring's latency. Prints one JSON line per run, then the medians.
//   node web/test/figures.mjs [--runs N] [--seconds 60] [--site FOLDER]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { startServer } from '../server.mjs';
import { chromiumProcesses } from './chromium_processes.mjs';
import { launchChromium, option, readScreen, screens } from './session.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));

const runs = Number(option('--runs', '3'));
const playSeconds = Number(option('--seconds', '60'));
const siteDir = path.resolve(option('--site', path.join(here, '..', '..', 'build', 'web', 'site')));

// CPU seconds used so far by chromium's processes, by kind.
function browserCpu(profile) {
  return Object.fromEntries(Object.entries(chromiumProcesses(profile)).map(([kind, p]) => [kind, p.cpuSeconds]));
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function oneRun() {
  const server = await startServer({ root: siteDir, port: 0 });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'nevrin3d-figures-'));
  const browser = await launchChromium(profile);
  try {
    const page = browser.pages()[0] || (await browser.newPage());
    const loadStart = Date.now();
    await page.goto(`${server.url}?test`);
    await page.waitForFunction(() => typeof velkorPage !== 'undefined' && document.getElementById('status').textContent.includes('клавишу'), null, { timeout: 300000 });
    const dataSeconds = (Date.now() - loadStart) / 1000;
    while (!screens.title(await readScreen(page))) {
      if (Date.now() - loadStart > 300000) throw new Error('no title screen in 300 s');
      await page.waitForTimeout(50);
    }
    const titleSeconds = (Date.now() - loadStart) / 1000;

    await page.keyboard.press('Space'); // the sound
    await page.waitForTimeout(1000);
    await page.keyboard.press('Enter'); // the intro
    await page.waitForTimeout(1500);
    await page.keyboard.press('Enter'); // play
    await page.waitForTimeout(1500);

    const before = await page.evaluate(() => ({ sound: velkorPage.soundStats().worklet, frames: velkorPage.frameStats() }));
    const cpuBefore = browserCpu(profile);
    const wallBefore = Date.now();
    // A minute of play: walk, turn, walk back, stand.
    const pattern = [['ArrowUp', 3], ['ArrowLeft', 1], ['ArrowUp', 2], ['ArrowRight', 2], [null, 2]];
    while ((Date.now() - wallBefore) / 1000 < playSeconds) {
      for (const [key, seconds] of pattern) {
        const left = playSeconds - (Date.now() - wallBefore) / 1000;
        if (left <= 0) break;
        if (key) await page.keyboard.down(key);
        await page.waitForTimeout(Math.min(seconds, left) * 1000);
        if (key) await page.keyboard.up(key);
      }
    }
    const wall = (Date.now() - wallBefore) / 1000;
    const cpuAfter = browserCpu(profile);
    const after = await page.evaluate(() => ({ sound: velkorPage.soundStats(), frames: velkorPage.frameStats() }));
    const frames = after.frames.frames - before.frames.frames;
    const cpu = {};
    let cpuTotal = 0;
    for (const kind of Object.keys(cpuAfter)) {
      cpu[kind] = +(((cpuAfter[kind] - (cpuBefore[kind] || 0)) / frames) * 1000).toFixed(2);
      cpuTotal += cpuAfter[kind] - (cpuBefore[kind] || 0);
    }
    return {
      dataSeconds: +dataSeconds.toFixed(2),
      titleSeconds: +titleSeconds.toFixed(2),
      playSeconds: +wall.toFixed(1),
      framesPerSecond: +(frames / wall).toFixed(1),
      // Frames that differ from the one the page shows; the others are not sent.
      newFramesPerSecond: +((after.frames.framesShown - before.frames.framesShown) / wall).toFixed(1),
      cpuMsPerFrame: +((cpuTotal / frames) * 1000).toFixed(2),
      cpuMsPerFrameByProcess: cpu,
      engineAwakeMsPerFrame: +(((after.frames.engineBusySeconds - before.frames.engineBusySeconds) / frames) * 1000).toFixed(2),
      underruns: after.sound.worklet.underruns - before.sound.underruns,
      silentMs: +(((after.sound.worklet.silentFrames - before.sound.silentFrames) / 44100) * 1000).toFixed(1),
      ringMs: +((after.sound.worklet.averageQueuedFrames / 44100) * 1000).toFixed(1),
      baseLatencyMs: after.sound.baseLatency * 1000,
      outputLatencyMs: after.sound.outputLatency * 1000,
      loadAverage: os.loadavg().map((value) => +value.toFixed(2)),
    };
  } finally {
    await browser.close();
    await server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

const results = [];
for (let i = 0; i < runs; i++) {
  const result = await oneRun();
  results.push(result);
  console.log(JSON.stringify(result));
}
const medians = {};
for (const key of ['titleSeconds', 'framesPerSecond', 'cpuMsPerFrame', 'engineAwakeMsPerFrame', 'underruns', 'silentMs', 'ringMs']) {
  medians[key] = median(results.map((result) => result[key]));
}
console.log(`medians of ${runs} runs: ${JSON.stringify(medians)}`);
