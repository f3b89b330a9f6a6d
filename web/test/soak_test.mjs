#!/usr/bin/env node
// A long session of NEVRIN 3D in Debian's chromium (headless, software
// WebGL), as a player would have it: the title left alone a minute with its
// sound on, the intro to its end, play with walking, turning and shooting,
// death, the title again, and a second game. Throughout it samples the tab's
// memory (the renderer's resident memory from /proc, the JS heap through the
// DevTools protocol) and takes everything the worklet played. It checks that
// the memory stays flat after the first minute, counts dropouts as a listener
// hears them (runs of exact zeros of 0.3 ms or more inside sound), that the
// page logged no error and that the game still runs at the end. Reports
// frames a second and chromium's CPU time per frame.
//   node web/test/soak_test.mjs [--site FOLDER] [--out FOLDER] [--seconds N]
// Ends with "N passed, N failed"; exit code 0 only when all passed.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { startServer } from '../server.mjs';
import { chromiumProcesses, totalOf } from './chromium_processes.mjs';
import {
  Checks, decodeAudio, hold as holdKey, launchChromium, readScreen, screens, testOptions, waitForScreen as waitUntilScreen,
  watchConsole, writeWav,
} from './session.mjs';
import { countDropouts, fullScaleSamples } from './sound_checks.mjs';

const { siteDir, outDir, budgetSeconds } = testOptions('soak_test', 600);
const rate = 44100;
const mib = 1048576;
// Growth allowed after the first minute: what a player's tab may gain in an
// evening is a few hundred MB at most.
const maxGrowthMbPerMinute = 5;
// Dropouts allowed, as a share of the time played. The goal is none; the
// shared test machines wake the mixer late now and then.
const maxDropoutShare = 0.001;

const checks = new Checks(budgetSeconds);
const check = (name, ok, detail) => checks.check(name, ok, detail);

class OutOfTime extends Error {}

// Waits for `seconds`, or throws when that would pass the budget: a session
// cut short must not pass as a whole one.
async function pause(page, seconds) {
  if (Date.now() + seconds * 1000 > checks.deadline) throw new OutOfTime(`the session's budget of ${budgetSeconds} s ran out`);
  await page.waitForTimeout(seconds * 1000);
}

const waitForScreen = (page, name, seconds) => waitUntilScreen(page, name, seconds, checks.deadline);
const hold = (page, key, seconds) => holdKey(page, key, seconds, (s) => pause(page, s));

// Least-squares slope of `value` over `minutes` in [{ minutes, value }].
function slopePerMinute(samples) {
  const n = samples.length;
  if (n < 2) return 0;
  const mx = samples.reduce((s, p) => s + p.minutes, 0) / n;
  const my = samples.reduce((s, p) => s + p.value, 0) / n;
  let num = 0;
  let den = 0;
  for (const p of samples) {
    num += (p.minutes - mx) * (p.value - my);
    den += (p.minutes - mx) ** 2;
  }
  return den > 0 ? num / den : 0;
}

// Samples memory, CPU and frames every few seconds, and moves what the
// worklet played out of the page (where it would pile up) into this process.
class Recorder {
  constructor(page, cdp, profile) {
    this.page = page;
    this.cdp = cdp;
    this.profile = profile;
    this.samples = [];
    this.audio = [];
    this.audioFrames = 0;
    this.gaps = 0;
    this.busy = Promise.resolve();
  }

  async sample(label = '') {
    const metrics = Object.fromEntries((await this.cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
    const processes = chromiumProcesses(this.profile);
    const frames = await this.page.evaluate(() => velkorPage.frameStats());
    const drained = await this.page.evaluate(() => velkorPage.drainAudio());
    if (drained.frame !== null) {
      const samples = decodeAudio(drained.samples);
      if (drained.frame !== this.audioFrames) this.gaps++;
      this.audio.push(samples);
      this.audioFrames = drained.frame + (samples.length >> 1);
    }
    const sample = {
      at: (Date.now() - checks.startedAt) / 1000,
      label,
      jsHeap: metrics.JSHeapUsedSize,
      renderer: processes.renderer ? processes.renderer.residentBytes : 0,
      total: totalOf(processes, 'residentBytes'),
      cpu: totalOf(processes, 'cpuSeconds'),
      cpuByKind: Object.fromEntries(Object.entries(processes).map(([kind, p]) => [kind, p.cpuSeconds])),
      framesPresented: frames.frames,
      framesShown: frames.framesShown,
      load: os.loadavg()[0],
    };
    this.samples.push(sample);
    return sample;
  }

  start(everySeconds) {
    this.timer = setInterval(() => {
      this.busy = this.busy.then(() => this.sample()).catch((error) => {
        this.error = error;
      });
    }, everySeconds * 1000);
  }

  async stop() {
    clearInterval(this.timer);
    await this.busy;
  }

  mark(label) {
    this.busy = this.busy.then(() => this.sample(label));
    return this.busy;
  }

  // A reading of what the page keeps, garbage collected first, so that the
  // JS heap at 1 minute and at the end compare what is held, not what awaits
  // collection.
  async markCollected(label) {
    this.busy = this.busy.then(() => this.cdp.send('HeapProfiler.collectGarbage')).then(() => this.sample(label));
    return this.busy;
  }

  allAudio() {
    const out = new Int16Array(this.audio.reduce((sum, chunk) => sum + chunk.length, 0));
    let at = 0;
    for (const chunk of this.audio) {
      out.set(chunk, at);
      at += chunk.length;
    }
    return out;
  }
}

// The tab's memory about 1 and 5 minutes after the sound came on, and the
// last reading: printed however the session ended.
function reportMemory(samples) {
  const on = samples.find((s) => s.label === 'sound on');
  if (!on) return;
  const near = (minutes) => samples.filter((s) => s.at - on.at <= minutes * 60 + 3).pop();
  const line = (s) => `${((s.at - on.at) / 60).toFixed(1)} min: renderer ${(s.renderer / mib).toFixed(0)} MB, JS heap ${(s.jsHeap / mib).toFixed(1)} MB, ` +
    `all of chromium ${(s.total / mib).toFixed(0)} MB`;
  console.log(`memory after the sound came on: ${[near(1), near(5), samples[samples.length - 1]].filter(Boolean).map(line).join('; ')}`);
}

function between(samples, from, to) {
  const a = samples.find((s) => s.label === from);
  const b = samples.find((s) => s.label === to);
  return a && b
    ? { a, b, seconds: b.at - a.at, frames: b.framesPresented - a.framesPresented, sent: b.framesShown - a.framesShown, cpu: b.cpu - a.cpu }
    : null;
}

function rateFigures(span) {
  if (!span || span.frames <= 0) return 'no frames';
  // A frame the same as the one shown is not sent to the page again.
  return `${(span.frames / span.seconds).toFixed(1)} frames a second (${span.sent} of them new, sent to the page), ` +
    `${((span.cpu / span.frames) * 1000).toFixed(1)} ms of CPU a frame ` +
    `(${((span.cpu / span.seconds) * 100).toFixed(0)} % of a core) across chromium's processes`;
}

// One game from the title: intro (to its end when `wholeIntro`), play for
// `playSeconds` walking, turning and shooting, Esc, the death screen, Enter,
// the title. Names its marks with `game`.
async function playGame(page, recorder, game, { wholeIntro, playSeconds }) {
  await page.keyboard.press('Enter');
  check(`${game}: a key on the title leads to the intro`, await waitForScreen(page, 'intro', 30));
  if (wholeIntro) {
    const ended = await waitForScreen(page, 'introEnded', 70);
    check(`${game}: the intro plays to its end (its prompt turns to "НАЧАТЬ ИГРУ - ENTER")`, ended);
  } else {
    await pause(page, 3);
  }
  await page.keyboard.press('Enter');
  check(`${game}: Enter starts the game and the screen goes black`, await waitForScreen(page, 'black', 30));
  await recorder.mark(`${game} play`);
  // Walk, turn, shoot, walk back: a player finding his way. A monster may
  // kill the player meanwhile; then the death screen is already up.
  const pattern = [['ArrowUp', 3], ['ArrowLeft', 1], ['Space', 0], ['ArrowUp', 2], ['ArrowRight', 2], ['Space', 0], ['ArrowDown', 1], [null, 1]];
  const playUntil = Date.now() + playSeconds * 1000;
  let killed = false;
  while (Date.now() < playUntil && !killed) {
    for (const [key, seconds] of pattern) {
      if (key === 'Space') await page.keyboard.press('Space');
      else if (key) await hold(page, key, seconds);
      else await pause(page, seconds);
      if (Date.now() >= playUntil) break;
    }
    killed = screens.death(await readScreen(page));
  }
  await recorder.mark(`${game} played`);
  if (!killed) await page.keyboard.press('Escape');
  const death = await waitForScreen(page, 'death', 30);
  check(`${game}: ${killed ? 'a monster killed the player' : 'Esc takes the helmet off'}: the death screen shows the plan`, death);
  await pause(page, 3);
  await page.keyboard.press('Enter');
  check(`${game}: Enter on the death screen goes back to the title`, await waitForScreen(page, 'title', 30));
}

async function run() {
  fs.rmSync(outDir, { recursive: true, force: true });
  fs.mkdirSync(outDir, { recursive: true });
  const server = await startServer({ root: siteDir, port: 0 });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'nevrin3d-soak-'));
  const browser = await launchChromium(profile);
  let watched = { lines: [], errors: [] };
  let recorder = null;
  try {
    const page = browser.pages()[0] || (await browser.newPage());
    let crashed = false;
    watched = watchConsole(page);
    page.on('crash', () => {
      crashed = true;
      watched.errors.push('the tab crashed');
    });
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Performance.enable');
    recorder = new Recorder(page, cdp, profile);

    await page.goto(`${server.url}?test`);
    const titleShown = await waitForScreen(page, 'title', 240);
    check('the title screen is drawn', titleShown);
    if (!titleShown) return;
    await page.keyboard.press('Space');
    await recorder.mark('sound on');
    recorder.start(5);

    // ---- The title left alone a minute ----
    await pause(page, 60);
    await recorder.markCollected('title minute');
    check('the title stays a minute untouched', screens.title(await readScreen(page)));

    await playGame(page, recorder, 'first game', { wholeIntro: true, playSeconds: 140 });
    await pause(page, 10);
    await playGame(page, recorder, 'second game', { wholeIntro: false, playSeconds: 50 });
    await pause(page, 5);
    await recorder.markCollected('end');
    await recorder.stop();
    if (recorder.error) throw recorder.error;

    // ---- Memory: flat after the first minute ----
    const samples = recorder.samples;
    const last = samples.find((s) => s.label === 'end');
    const oneMinute = samples.find((s) => s.label === 'title minute');
    const later = samples.filter((s) => s.at >= oneMinute.at);
    const series = (field) => later.map((s) => ({ minutes: s.at / 60, value: s[field] / mib }));
    const at = (s) => `${(s.renderer / mib).toFixed(0)} MB renderer, ${(s.jsHeap / mib).toFixed(1)} MB JS heap, ${(s.total / mib).toFixed(0)} MB all processes`;
    // The renderer's resident memory as a trend through every reading; the JS
    // heap between the two collected readings.
    const rendererSlope = slopePerMinute(series('renderer'));
    const totalSlope = slopePerMinute(series('total'));
    const minutes = (last.at - oneMinute.at) / 60;
    const heapSlope = (last.jsHeap - oneMinute.jsHeap) / mib / minutes;
    check(`the tab's memory is flat after the first minute (at most ${maxGrowthMbPerMinute} MB a minute)`,
      rendererSlope <= maxGrowthMbPerMinute && heapSlope <= maxGrowthMbPerMinute,
      `renderer ${rendererSlope.toFixed(2)} MB a minute, JS heap ${heapSlope.toFixed(2)}, all of chromium ${totalSlope.toFixed(2)}, ` +
        `over ${minutes.toFixed(1)} min from ${at(oneMinute)} to ${at(last)}`);

    // ---- Sound: dropouts as heard, and the worklet's own count ----
    const audio = recorder.allAudio();
    writeWav(path.join(outDir, 'sound.wav'), audio, rate);
    const played = audio.length / 2 / rate;
    const dropouts = countDropouts(audio, rate);
    const stats = await page.evaluate(() => velkorPage.soundStats().worklet);
    const share = dropouts.frames / Math.max(1, audio.length / 2);
    const meanLoad = samples.reduce((s, p) => s + p.load, 0) / samples.length;
    check(`dropouts (runs of exact zeros of 0.3 ms or more inside sound) take at most ${(maxDropoutShare * 100).toFixed(1)} % of the time`,
      share <= maxDropoutShare && recorder.gaps === 0,
      `${dropouts.runs} runs, ${((dropouts.frames / rate) * 1000).toFixed(1)} ms in all, ${(share * 100).toFixed(3)} % of ${played.toFixed(0)} s, ` +
        `longest ${((dropouts.longestFrames / rate) * 1000).toFixed(1)} ms; the worklet counted ${stats.underruns} underruns ` +
        `(${((stats.silentFrames / rate) * 1000).toFixed(1)} ms); ${dropouts.silences} silences over 100 ms inside sound; ` +
        `load average ${meanLoad.toFixed(1)} on ${os.cpus().length} cores${recorder.gaps ? `; ${recorder.gaps} holes in the capture` : ''}`);
    // The mixer clips its sum by design (footsteps play at five times full
    // volume), so loud moments of play reach full scale: counted, not judged.
    console.log(`${fullScaleSamples(audio)} samples at full scale in ${played.toFixed(0)} s (the mixer's clipping of loud moments)`);

    // ---- Frames and CPU ----
    const whole = between(samples, 'sound on', 'end');
    console.log(`the whole session: ${rateFigures(whole)}`);
    console.log(`the first game's play: ${rateFigures(between(samples, 'first game play', 'first game played'))}`);
    const cpuByKind = Object.entries(last.cpuByKind)
      .map(([kind, cpu]) => `${kind} ${(((cpu - (samples[0].cpuByKind[kind] || 0)) / Math.max(1, whole.frames)) * 1000).toFixed(1)}`)
      .join(', ');
    console.log(`CPU ms a frame by process over the session: ${cpuByKind}`);

    // ---- The end state ----
    const status = await page.textContent('#status');
    check('the game still runs at the end and the tab did not crash', !crashed && !status.includes('остановлена'), status.trim());
    const log = await page.evaluate(() => velkorPage.logText());
    fs.writeFileSync(path.join(outDir, 'log.txt'), log);
    check('log.txt has no error line', !/Error/.test(log), log.split('\n').filter((line) => /Error/.test(line)).join(' | '));
    check('the page logged no error to its console', watched.errors.length === 0, watched.errors.slice(0, 5).join(' | '));
    check('the session lasted at least 5 minutes from the sound on', whole.seconds >= 300, `${(whole.seconds / 60).toFixed(1)} min`);
  } finally {
    if (recorder) {
      clearInterval(recorder.timer);
      reportMemory(recorder.samples);
      fs.writeFileSync(path.join(outDir, 'samples.json'), JSON.stringify(recorder.samples, null, 1));
    }
    fs.writeFileSync(path.join(outDir, 'console.txt'), `${watched.lines.join('\n')}\n`);
    await browser.close();
    await server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

try {
  await run();
} catch (error) {
  check('the session ran to its end', false, error.stack || String(error));
}
console.log(`soak test: ${((Date.now() - checks.startedAt) / 1000).toFixed(0)} s, artifacts in ${outDir}`);
checks.finish();
