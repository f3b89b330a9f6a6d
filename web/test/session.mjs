// What the browser tests and the figures share: their options, checks and
// time budget, Debian's chromium launched headless with a fresh profile, the
// page's console, the game's screens told apart by their pixels, and the
// sound the page captured.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';

const repository = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');

// `--name value` from the command line, or `fallback`.
export function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at >= 0 && process.argv[at + 1] ? process.argv[at + 1] : fallback;
}

// The options of a browser test: --site (the built site), --out (its
// artifacts, build/web/<outName> by default) and --seconds (its budget).
export function testOptions(outName, defaultSeconds) {
  return {
    siteDir: path.resolve(option('--site', path.join(repository, 'build', 'web', 'site'))),
    outDir: path.resolve(option('--out', path.join(repository, 'build', 'web', outName))),
    budgetSeconds: Number(option('--seconds', String(defaultSeconds))),
  };
}

// A test's checks, each printed as it is made, within its time budget.
export class Checks {
  constructor(budgetSeconds) {
    this.startedAt = Date.now();
    this.deadline = this.startedAt + budgetSeconds * 1000;
    this.results = [];
  }

  check(name, ok, detail) {
    this.results.push({ name, ok: Boolean(ok), detail });
    console.log(`${ok ? 'PASS' : 'FAIL'}: ${name}${detail ? ` (${detail})` : ''}`);
  }

  secondsLeft() {
    return Math.max(0, (this.deadline - Date.now()) / 1000);
  }

  // Prints "N passed, N failed" and exits: 0 only when there were checks and all passed.
  finish() {
    const failed = this.results.filter((result) => !result.ok).length;
    console.log(`${this.results.length - failed} passed, ${failed} failed`);
    process.exit(failed === 0 && this.results.length > 0 ? 0 : 1);
  }
}

// Polls `probe` until it gives a truthy value or `seconds` (never past
// `deadline`, a Date.now() value) run out; returns the last value.
export async function waitFor(page, probe, seconds, deadline, pollMs = 250) {
  const until = Math.min(deadline, Date.now() + seconds * 1000);
  let value;
  do {
    value = await probe();
    if (value) return value;
    await page.waitForTimeout(pollMs);
  } while (Date.now() < until);
  return value;
}

// Whether the screen `name` showed within `seconds` (never past `deadline`);
// `seen.last`, when given, keeps the last reading for a failure's detail.
export async function waitForScreen(page, name, seconds, deadline, seen = {}) {
  const shown = await waitFor(page, async () => screens[name]((seen.last = await readScreen(page))), seconds, deadline, 200);
  return Boolean(shown);
}

export function describeScreen(reading) {
  if (!reading) return '';
  return Object.entries(reading)
    .map(([box, r]) => `${box}: white ${r.white.toFixed(3)} black ${r.black.toFixed(3)} red ${r.redPixels}`)
    .join(', ');
}

// Holds `key` while `wait(seconds)` runs; the key goes up even when the wait throws.
export async function hold(page, key, seconds, wait = (s) => page.waitForTimeout(s * 1000)) {
  await page.keyboard.down(key);
  try {
    await wait(seconds);
  } finally {
    await page.keyboard.up(key);
  }
}

// Collects the page's console lines, and its errors: console errors and
// uncaught exceptions.
export function watchConsole(page) {
  const watched = { lines: [], errors: [] };
  page.on('console', (message) => {
    watched.lines.push(`${message.type()}: ${message.text()}`);
    if (message.type() === 'error') watched.errors.push(message.text());
  });
  page.on('pageerror', (error) => watched.errors.push(`page error: ${error.message}`));
  return watched;
}

// The installed browser is driven as it is; nothing is downloaded.
export function launchChromium(profile) {
  return chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    viewport: { width: 1280, height: 800 },
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      // WebGL on the CPU: there is no GPU here.
      '--enable-unsafe-swiftshader',
    ],
  });
}

// Boxes of the canvas in the game's 1920 x 1080 coordinates (y down), read
// back through the page's test hooks.
export async function readScreen(page) {
  return page.evaluate(() => ({
    whole: velkorPage.canvasRegion(0, 0, 1920, 1080),
    titleText: velkorPage.canvasRegion(90, 50, 330, 110),
    headphones: velkorPage.canvasRegion(760, 380, 1160, 700),
    storyText: velkorPage.canvasRegion(90, 60, 1800, 420),
    // The end of the intro's prompt: only the longer one, "ПРОПУСТИТЬ
    // КАТСЦЕНУ - ENTER" while the intro recording plays, reaches it.
    promptEnd: velkorPage.canvasRegion(560, 930, 900, 1000),
  }));
}

export const screens = {
  title: (r) => r.titleText.white > 0.03 && r.headphones.white > 0.05,
  intro: (r) => r.storyText.white > 0.01 && r.headphones.white < 0.01,
  introEnded: (r) => screens.intro(r) && r.promptEnd.white < 0.001,
  black: (r) => r.whole.black > 0.99,
  death: (r) => r.whole.white > 0.3 && r.whole.redPixels > 0,
};

// Interleaved 16-bit stereo from the page's base64.
export function decodeAudio(base64) {
  const bytes = Buffer.from(base64, 'base64');
  return new Int16Array(bytes.buffer, bytes.byteOffset, bytes.length >> 1);
}

export function writeWav(file, interleaved, rate) {
  const data = Buffer.from(interleaved.buffer, interleaved.byteOffset, interleaved.byteLength);
  const header = Buffer.alloc(44);
  header.write('RIFF', 0);
  header.writeUInt32LE(36 + data.length, 4);
  header.write('WAVEfmt ', 8);
  header.writeUInt32LE(16, 16);
  header.writeUInt16LE(1, 20);
  header.writeUInt16LE(2, 22);
  header.writeUInt32LE(rate, 24);
  header.writeUInt32LE(rate * 4, 28);
  header.writeUInt16LE(4, 32);
  header.writeUInt16LE(16, 34);
  header.write('data', 36);
  header.writeUInt32LE(data.length, 40);
  fs.writeFileSync(file, Buffer.concat([header, data]));
}
