// The browser frame benchmark: liftmap's page in the system's headless Chromium (SwiftShader's
// WebGL, on the CPU like the desktop's llvmpipe), both windows' frame time at 0, 100 and 1,000
// points with every overlay, the hull, the envelope and the paraboloid shown.
//
//   node bench-page.mjs <liftmap.html> [repetitions]
//
// The points are placed by real clicks on the page, on the 11-pixel lattice of the input window
// in a scrambled order (the lattice index k goes to (k * 7919) mod 1296): the 0.05 rule keeps
// all of them, and the desktop's frame benchmark places the same pixels through the same click
// conversion and jitter. A frame is the page's own redisplay of one window (the program's
// display pass, its buffer swap and the WebGL draw) until the GPU process has finished it,
// which a one-pixel read forces (window.liftmap.benchmark). Prints one JSON object a line:
// {"layout", "points", "window", "milliseconds"} with the median of the repetitions' means.
//
// Two layouts: the desktop's (1000 x 800 CSS pixels, one device pixel each: 400 x 400
// windows, as on the desktop) and a phone's (390 x 844 at three device pixels a CSS pixel, with
// touch: the windows one above the other, 1116 x 921 pixels each). On the phone the lattice's
// pixels are scaled into the input window's square, which keeps every point apart by more
// than 0.05.
import { desktopViewport, idle, launchBrowser, openLiftmap } from './play-page.mjs';

const layouts = [
  { name: 'desktop', viewport: desktopViewport },
  { name: 'phone', viewport: { width: 390, height: 844, scale: 3, touch: true } },
];
// The lattice's window, in its pixels.
const latticeWindow = 400;

const sizes = [0, 100, 1000];
const framesPerRepetition = { 0: 20, 100: 20, 1000: 8 };

// The click lattice: 36 x 36 pixels 11 apart, from pixel 6.
export const latticeSide = 36;
export const latticeStep = 11;
export const latticeStart = 6;
export const latticeScramble = 7919;

export function latticePixel(k) {
  const p = (k * latticeScramble) % (latticeSide * latticeSide);
  return [latticeStart + latticeStep * (p % latticeSide),
          latticeStart + latticeStep * Math.floor(p / latticeSide)];
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function measure(browser, pagePath, viewport, points, repetitions) {
  const { page } = await openLiftmap(browser, pagePath, { viewport });
  const input = await page.locator('#liftmap-window-1').boundingBox();
  const output = await page.locator('#liftmap-window-2');
  // The square of the input window, in CSS pixels; on the desktop's layout the window itself.
  const side = Math.min(input.width, input.height);
  const left = input.x + (input.width - side) / 2;
  const top = input.y + (input.height - side) / 2;
  const scale = side / latticeWindow;
  for (let k = 0; k < points; ++k) {
    const [x, y] = latticePixel(k);
    await page.mouse.click(left + Math.floor(x * scale), top + Math.floor(y * scale));
  }
  // Every overlay: triangulation and circumcircles join the input window's Voronoi diagram;
  // circumcircles, Voronoi diagram and envelope the output window's triangulation and hull.
  await page.locator('#liftmap-window-1').focus();
  for (const key of ['d', 'c']) await page.keyboard.press(key);
  await output.focus();
  for (const key of ['c', 'v', 'e']) await page.keyboard.press(key);
  await idle(page);
  const samples = { InputWindow: [], OutputWindow: [] };
  for (let r = 0; r < repetitions; ++r) {
    const means = await page.evaluate((frames) => window.liftmap.benchmark(frames),
                                      framesPerRepetition[points]);
    for (const name of Object.keys(samples)) samples[name].push(means[name]);
  }
  await page.close();
  return samples;
}

async function main() {
  const [pagePath, repetitionsArgument] = process.argv.slice(2);
  if (!pagePath) {
    console.error('usage: node bench-page.mjs <liftmap.html> [repetitions]');
    process.exit(2);
  }
  const repetitions = Number(repetitionsArgument || 3);
  const browser = await launchBrowser();
  try {
    for (const layout of layouts) {
      for (const points of sizes) {
        const samples = await measure(browser, pagePath, layout.viewport, points, repetitions);
        for (const [window, values] of Object.entries(samples)) {
          console.log(JSON.stringify({ layout: layout.name, points, window, milliseconds: median(values) }));
        }
      }
    }
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  console.error(`bench-page: ${error.stack || error}`);
  process.exit(1);
});
