#!/usr/bin/env node
// Plays NEVRIN 3D in Debian's chromium, headless, through the DevTools
// protocol: loads the page from the local server, plays a short game with the
// keyboard (title, intro, walk, turn, shoot, Esc, death screen, Enter), reads
// the canvas on the title and death screens, takes the sound the worklet
// played and checks the music, the intro voice, the footsteps and the change
// between the ears while turning, that the page's voiced line and the game
// never speak at once, that the tab's memory stays put, and that the page
// logged no error. A copy of the site with a damaged pack shows the engine's
// fatal path. web/test/soak_test.mjs plays for minutes.
//   node web/test/browser_test.mjs [--site FOLDER] [--out FOLDER] [--seconds N]
// Ends with "N passed, N failed"; exit code 0 only when all passed.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { startServer } from '../server.mjs';
import { chromiumProcesses } from './chromium_processes.mjs';
import {
  Checks, decodeAudio, describeScreen, hold, launchChromium, readScreen, screens, testOptions, waitFor as waitUntil,
  waitForScreen as waitUntilScreen, watchConsole, writeWav,
} from './session.mjs';
import { balance, countBursts, fullScaleSamples, levels, splitStereo } from './sound_checks.mjs';

const { siteDir, outDir, budgetSeconds } = testOptions('browser_test', 480);
const rate = 44100;

const checks = new Checks(budgetSeconds);
const check = (name, ok, detail) => checks.check(name, ok, detail);
const waitFor = (page, probe, seconds, pollMs) => waitUntil(page, probe, seconds, checks.deadline, pollMs);
// The last screen read, for a failure's detail.
const seen = {};
const waitForScreen = (page, name, seconds) => waitUntilScreen(page, name, seconds, checks.deadline, seen);

async function savePng(page, name) {
  const url = await page.evaluate(() => velkorPage.canvasPng());
  fs.writeFileSync(path.join(outDir, `${name}.png`), Buffer.from(url.split(',')[1], 'base64'));
}

// The worklet's frame counter now: the start of what a key press affects.
async function audioFrame(page) {
  const stats = await page.evaluate(() => velkorPage.soundStats());
  return stats.worklet ? stats.worklet.framesNow : 0;
}

async function audioWindow(page, from, to) {
  return splitStereo(decodeAudio(await page.evaluate(([a, b]) => velkorPage.audioSlice(a, b), [from, to])));
}

// A copy of the site whose asset pack is damaged: the engine's fatal path.
// Copies, not links: the server sends nothing whose real path leaves its root.
function damagedSite() {
  const site = fs.mkdtempSync(path.join(os.tmpdir(), 'nevrin3d-damaged-'));
  for (const name of fs.readdirSync(siteDir)) {
    if (name !== 'data') fs.cpSync(path.join(siteDir, name), path.join(site, name), { recursive: true });
  }
  fs.mkdirSync(path.join(site, 'data'));
  const manifest = JSON.parse(fs.readFileSync(path.join(siteDir, 'data', 'files.json'), 'utf8'));
  for (const file of manifest.files) {
    if (file.name !== 'data/ruvar.bor') fs.cpSync(path.join(siteDir, file.name), path.join(site, file.name));
  }
  const damaged = Buffer.alloc(100, 0xff);
  fs.writeFileSync(path.join(site, 'data', 'ruvar.bor'), damaged);
  manifest.files.find((file) => file.name === 'data/ruvar.bor').bytes = damaged.length;
  fs.writeFileSync(path.join(site, 'data', 'files.json'), JSON.stringify(manifest));
  return site;
}

async function runDamagedPack(browser) {
  const site = damagedSite();
  const server = await startServer({ root: site, port: 0 });
  const page = await browser.newPage();
  try {
    await page.goto(server.url);
    const stopped = await waitFor(page, async () => (await page.textContent('#status')).includes('Игра остановлена (код 1)'), 120);
    const fatal = await page.evaluate(() => {
      const box = document.getElementById('fatal');
      return box.hidden ? '' : box.textContent;
    });
    check('a damaged pack: the page shows the engine\'s fatal message and says the game stopped with code 1',
      stopped && fatal.startsWith('Velkor Engine') && fatal.includes('data/ruvar.bor'), fatal.replace(/\n/g, ' '));
  } finally {
    await page.close();
    await server.close();
    fs.rmSync(site, { recursive: true, force: true });
  }
}

// A second key while the page's line speaks cuts it short: the game's sound
// starts at once and the key reaches the game.
async function runCutLine(browser, server) {
  const page = await browser.newPage();
  try {
    await page.goto(`${server.url}?test`);
    const ready = await waitFor(page, async () => (await page.textContent('#status')).includes('Нажмите любую клавишу'), 120);
    if (ready) await waitForScreen(page, 'title', 60);
    await page.keyboard.press('Space');
    await page.waitForTimeout(1000);
    await page.keyboard.press('Enter');
    const intro = await waitForScreen(page, 'intro', 15);
    const started = await waitFor(page, async () => {
      const stats = await page.evaluate(() => velkorPage.soundStats());
      return stats.worklet && stats.worklet.startedAt !== null ? stats : null;
    }, 10);
    const line = started && started.voicedLine;
    const cut = line && started.worklet.startedAt < line.startedAt + 3;
    check('a key while the page\'s line speaks cuts it short, the game\'s sound starts and the key goes to the game',
      intro && cut, line ? `line from ${line.startedAt.toFixed(2)} s, game sound from ${started.worklet.startedAt.toFixed(2)} s, intro ${intro}` : 'no sound');
  } finally {
    await page.close();
  }
}

async function run() {
  fs.rmSync(outDir, { recursive: true, force: true });
  fs.mkdirSync(outDir, { recursive: true });
  const server = await startServer({ root: siteDir, port: 0 });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'nevrin3d-chromium-'));
  const browser = await launchChromium(profile);
  let watched = { lines: [], errors: [] };
  let consoleChecked = false;
  const checkConsole = () => {
    if (consoleChecked) return;
    consoleChecked = true;
    check('the page logged no error to its console', watched.errors.length === 0, watched.errors.slice(0, 5).join(' | '));
  };
  try {
    const page = browser.pages()[0] || (await browser.newPage());
    watched = watchConsole(page);
    page.on('response', (response) => {
      if (response.status() >= 400) watched.errors.push(`HTTP ${response.status()} for ${response.url()}`);
    });

    // ---- Load: data with progress, then the title screen ----
    const loadStart = Date.now();
    await page.goto(`${server.url}?test`);
    const isolated = await page.evaluate(() => crossOriginIsolated);
    check('the page is cross-origin isolated (shared memory)', isolated);
    const askedForKey = await waitFor(
      page,
      async () => (await page.textContent('#status')).includes('Нажмите любую клавишу'),
      240,
    );
    check('the data loaded and the page asks for a key to turn the sound on', askedForKey,
      await page.textContent('#status'));
    const titleShown = await waitForScreen(page, 'title', Math.min(240, checks.secondsLeft()));
    const loadSeconds = (Date.now() - loadStart) / 1000;
    check('the title screen is drawn on the canvas', titleShown,
      titleShown ? `${loadSeconds.toFixed(1)} s from page load` : describeScreen(seen.last));
    if (titleShown) await savePng(page, 'title');
    if (!titleShown) return;

    // ---- First key: the page's, it turns the sound on ----
    await page.keyboard.press('Space');
    const running = await waitFor(page, async () => {
      const stats = await page.evaluate(() => velkorPage.soundStats());
      return stats.state === 'running' && stats.worklet && stats.worklet.framesOut > rate / 2;
    }, 60);
    check('the first key turns the sound on', running, (await page.textContent('#status')).trim());
    const stillTitle = await waitForScreen(page, 'title', 2);
    check('the first key is not passed to the game (the title stays)', stillTitle);
    const firstSound = await page.evaluate(() => velkorPage.soundStats());
    const line = firstSound.voicedLine;
    const gameFrom = firstSound.worklet.startedAt;
    const titleStart = levels(await audioWindow(page, 0, Math.min(rate * 5, await audioFrame(page))));
    const clipped = fullScaleSamples(decodeAudio(await page.evaluate((to) => velkorPage.audioSlice(0, to), rate * 5)));
    check('the page\'s voiced line ends before the game\'s sound starts, the title music is heard after it, nothing at full scale',
      line && gameFrom >= line.endedAt - 0.01 && line.peak < 0.99 && titleStart.mid > -40 && clipped === 0,
      line ? `line ${line.startedAt.toFixed(2)} to ${line.endedAt.toFixed(2)} s (peak ${line.peak.toFixed(2)}), game from ${gameFrom.toFixed(2)} s, ` +
        `first 5 s of the game at ${titleStart.mid.toFixed(1)} dB, ${clipped} samples at full scale` : 'no voiced line');

    const titleFrom = await audioFrame(page);
    await page.waitForTimeout(3000);
    const titleSound = levels(await audioWindow(page, titleFrom, await audioFrame(page)));
    check('music plays on the title screen (stereo, not silent)', titleSound.mid > -40 && titleSound.side > titleSound.mid - 25,
      `mid ${titleSound.mid.toFixed(1)} dB, side ${titleSound.side.toFixed(1)} dB`);

    const titleMemory = chromiumProcesses(profile);
    const titleMemoryAt = Date.now();

    // ---- Intro: the voice ----
    await page.keyboard.press('Enter');
    const introShown = await waitForScreen(page, 'intro', 30);
    check('Enter leaves the title for the intro screen', introShown);
    const introFrom = (await audioFrame(page)) + rate;
    await page.waitForTimeout(5000);
    const introSound = levels(await audioWindow(page, introFrom, await audioFrame(page)));
    check('the intro voice speaks (loud, the same in both ears)', introSound.mid > -40 && introSound.side < introSound.mid - 12,
      `mid ${introSound.mid.toFixed(1)} dB, side ${introSound.side.toFixed(1)} dB`);

    // ---- Play: the screen goes black; wait for the first story voice to end ----
    await page.keyboard.press('Enter');
    const black = await waitForScreen(page, 'black', 30);
    check('Enter starts the game and the screen goes black', black);
    const framesAtBlack = await page.evaluate(() => velkorPage.frameStats());
    const quietFrom = await waitFor(page, async () => {
      const now = await audioFrame(page);
      const recent = await audioWindow(page, now - rate, now);
      return countBursts(recent, rate).floor < -50 ? now : 0;
    }, 40, 500);

    // ---- Walk: footsteps ----
    const standFrom = await audioFrame(page);
    await page.waitForTimeout(2000);
    const standing = countBursts(await audioWindow(page, standFrom, await audioFrame(page)), rate);
    const walkFrom = (await audioFrame(page)) + rate / 4;
    // Long enough for several steps even at a frame a second (one step at most per frame).
    await hold(page, 'ArrowUp', 4);
    const walking = countBursts(await audioWindow(page, walkFrom, await audioFrame(page)), rate);
    check('walking is heard as footsteps', walking.bursts >= 3 && walking.bursts > standing.bursts + 1,
      `${walking.bursts} bursts walking 4 s, ${standing.bursts} standing 2 s${quietFrom ? '' : ', the story voice had not ended'}`);

    // ---- Turn on the spot: the ears trade places ----
    await page.waitForTimeout(500);
    const turnFrom = await audioFrame(page);
    await hold(page, 'ArrowRight', 4);
    const turnTo = await audioFrame(page);
    const turning = await audioWindow(page, turnFrom, turnTo);
    const balances = [];
    const step = Math.round(rate / 4);
    for (let at = 0; at + step <= turning.left.length; at += step) {
      balances.push(balance({ left: turning.left.subarray(at, at + step), right: turning.right.subarray(at, at + step) }));
    }
    const most = Math.max(...balances);
    const least = Math.min(...balances);
    check('turning moves the sound between the ears', most - least >= 6 && most > 0 && least < 0,
      `left minus right from ${least.toFixed(1)} to ${most.toFixed(1)} dB over ${balances.length} quarter seconds`);
    // The black screen of play stays as it is: it is presented every frame but
    // reaches the page once (a page copying and repainting it each frame cost
    // the tab a third of its CPU).
    const framesPlayed = await page.evaluate(() => velkorPage.frameStats());
    const presentedInPlay = framesPlayed.frames - framesAtBlack.frames;
    const sentInPlay = framesPlayed.framesShown - framesAtBlack.framesShown;
    check('the unchanged black screen of play is presented each frame but not sent to the page again',
      presentedInPlay > 100 && sentInPlay <= 1, `${presentedInPlay} frames presented, ${sentInPlay} sent to the page`);

    // ---- Shoot ----
    const shotFrom = await audioFrame(page);
    await page.keyboard.press('Space');
    await page.waitForTimeout(1500);
    const shot = countBursts(await audioWindow(page, shotFrom, await audioFrame(page)), rate);
    check('the shot is heard', shot.bursts >= 1, `${shot.bursts} bursts`);

    // ---- Esc: the death screen, then Enter back to the title ----
    await page.keyboard.press('Escape');
    const death = await waitForScreen(page, 'death', 30);
    check('Esc takes the helmet off: the death screen shows the plan with red traces', death, death ? '' : describeScreen(seen.last));
    if (death) await savePng(page, 'death');
    await page.keyboard.press('Enter');
    check('Enter on the death screen goes back to the title', await waitForScreen(page, 'title', 30));
    // A frame kept per frame shown (3.5 MB each) would add gigabytes here.
    const endMemory = chromiumProcesses(profile);
    const grownBy = (kind) => ((endMemory[kind]?.residentBytes || 0) - (titleMemory[kind]?.residentBytes || 0)) / 1048576;
    check('the tab\'s memory (its renderer) grew less than 100 MB from the title with its sound to the end of the game',
      grownBy('renderer') < 100,
      `over ${((Date.now() - titleMemoryAt) / 1000).toFixed(0)} s: ` + Object.keys(endMemory).map((kind) => `${kind} ${grownBy(kind).toFixed(0)} MB`).join(', '));

    // ---- What the run leaves behind ----
    const stats = await page.evaluate(() => ({ sound: velkorPage.soundStats(), frames: velkorPage.frameStats() }));
    const played = stats.sound.worklet;
    console.log(
      `frames presented ${stats.frames.frames}, shown ${stats.frames.framesShown}, engine thread awake ` +
        `${((stats.frames.engineBusySeconds / Math.max(1, stats.frames.frames)) * 1000).toFixed(1)} ms a frame; ` +
        `sound ${(played.framesOut / rate).toFixed(1)} s played, ${played.underruns} underruns ` +
        `(${played.silentFrames} frames of silence), ring held ${((played.averageQueuedFrames / rate) * 1000).toFixed(1)} ms ` +
        `on average, base latency ${stats.sound.baseLatency} s, output latency ${stats.sound.outputLatency} s`,
    );
    writeWav(path.join(outDir, 'sound.wav'), decodeAudio(await page.evaluate((to) => velkorPage.audioSlice(0, to), played.framesOut)), rate);
    const log = await page.evaluate(() => velkorPage.logText());
    fs.writeFileSync(path.join(outDir, 'log.txt'), log);
    check('log.txt reached the console', watched.lines.some((line) => line.includes('[log.txt] Starting the engine.')));
    check('log.txt has no error line', !/Error/.test(log), log.split('\n').filter((line) => /Error/.test(line)).join(' | '));
    checkConsole();
    await page.close();
    await runCutLine(browser, server);
    await runDamagedPack(browser);
  } finally {
    checkConsole();
    fs.writeFileSync(path.join(outDir, 'console.txt'), `${watched.lines.join('\n')}\n`);
    await browser.close();
    await server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

try {
  await run();
} catch (error) {
  check('the test ran to its end', false, error.stack || String(error));
}
checks.finish();
