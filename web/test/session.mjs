// What the browser test and the figures share: Debian's chromium, launched
// headless with a fresh profile, and the game's screens told apart by their
// pixels.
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
  }));
}

export const screens = {
  title: (r) => r.titleText.white > 0.03 && r.headphones.white > 0.05,
  intro: (r) => r.storyText.white > 0.01 && r.headphones.white < 0.01,
  black: (r) => r.whole.black > 0.99,
  death: (r) => r.whole.white > 0.3 && r.whole.redPixels > 0,
};
