#!/usr/bin/env node
// Runs the page of this folder in Debian's chromium (headless, software WebGL)
// for each worker mode and prints how the renderer's resident memory grows.
//   node web/test/bitmap_leak/measure.mjs [SECONDS]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { startServer } from '../../server.mjs';
import { chromiumProcesses } from '../chromium_processes.mjs';
import { launchChromium } from '../session.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const seconds = Number(process.argv[2] || 15);
const cases = ['blocking-post', 'blocking-post&close', 'blocking-close', 'blocking-draw', 'yielding-post', 'blocking-yield'];

const server = await startServer({ root: here, port: 0 });
try {
  for (const query of cases) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'bitmap-leak-'));
    const browser = await launchChromium(profile);
    try {
      const page = browser.pages()[0] || (await browser.newPage());
      await page.goto(`${server.url}?mode=${query}`);
      await page.waitForTimeout(2000);
      const before = { bytes: chromiumProcesses(profile).renderer.residentBytes, frames: await page.evaluate(() => framesShown) };
      await page.waitForTimeout(seconds * 1000);
      const after = { bytes: chromiumProcesses(profile).renderer.residentBytes, frames: await page.evaluate(() => framesShown) };
      const grown = (after.bytes - before.bytes) / 1048576;
      const frames = after.frames - before.frames;
      console.log(`${query}: renderer ${(before.bytes / 1048576).toFixed(0)} -> ${(after.bytes / 1048576).toFixed(0)} MB in ${seconds} s ` +
        `(${(grown / seconds).toFixed(1)} MB/s), ${frames} frames shown${frames ? `, ${(grown / frames).toFixed(2)} MB a frame` : ''}`);
    } finally {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    }
  }
} finally {
  await server.close();
}
