// What the browser tests and the figures share: Debian's chromium, launched
// headless with a fresh profile, the game's screens told apart by their
// pixels, and the sound the page captured.
import fs from 'node:fs';

import { chromium } from 'playwright-core';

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
