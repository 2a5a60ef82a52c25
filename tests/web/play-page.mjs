// Plays one scene on liftmap's web page in the system's headless Chromium and saves what the
// page's two windows show, for the browser tier (BrowserTier_test.cpp compares the pictures
// with the desktop program's).
//
//   node play-page.mjs <liftmap.html> <scene.json> <output-folder>
//
// The page runs on the player's clock (installTestClock): time stands still unless a step
// moves it. The scene is a list of steps: {"click": [x, y], "button": 1..3, "window"} (the
// input window unless it says "output"), {"key": name, "window": "input" | "output"},
// {"drag": [[x0, y0], [x1, y1]], "button", "motions", "release", "clockPerMotion"} in the
// output window, the clock moved on by clockPerMotion milliseconds before each motion, and
// {"ticks": n, "spinning": true | false}: the clock moved on by one timer period n times, each
// time waited for, where a spinning view draws one output frame a tick and a still one none.
// Pixels are window pixels, buttons X's numbers (1 left, 2 middle, 3 right). The events are
// real pointer and key events of the page; after each step the player waits for the page's own
// signal that nothing is left to draw (window.liftmap.whenIdle), never for a fixed time.
//
// Writes input.png and output.png (the two canvases, while the program runs), console.txt and
// status.txt (the page's console and status line) and result.txt: the exit status (-1 while
// running), whether the page failed, and the number of ticks that drew other frames than the
// scene expects.
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

// How long a page may take for one step; every wait ends as soon as its signal comes.
const patience = 60000;

// The page's windows are canvases #liftmap-window-<GLUT id>: the input window opens first.
const canvasOf = { input: '#liftmap-window-1', output: '#liftmap-window-2' };

// X's key names in the scenes, Playwright's here.
const keyNames = { Left: 'ArrowLeft', Right: 'ArrowRight', Up: 'ArrowUp', Down: 'ArrowDown' };

// The browser: LIFTMAP_CHROMIUM if set, otherwise chromium on PATH.
export function chromiumPath() {
  if (process.env.LIFTMAP_CHROMIUM) return process.env.LIFTMAP_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('which', [name], { encoding: 'utf8' }).trim();
    } catch {
      // not this one
    }
  }
  throw new Error('no chromium on PATH (scripts/install-deps --web installs it)');
}

// Headless Chromium with SwiftShader's WebGL, none of its own network traffic, and the
// sandbox off only for root, where Chromium refuses to start with it. Playwright starts every
// browser with a fresh profile folder of its own and removes it afterwards.
export async function launchBrowser() {
  return chromium.launch({
    executablePath: chromiumPath(),
    chromiumSandbox: process.getuid?.() !== 0,
    args: [
      '--headless', '--disable-gpu', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync',
    ],
  });
}

// The program's timer period, milliseconds: one tick of the spin.
const tickPeriod = 30;

// Runs in the page before its own scripts. The page reads time through performance.now() (its
// tick counter) and waits through setTimeout (the GLUT timer); both follow a clock that only
// window.liftmapTestClock.advance(milliseconds) moves. An advance fires, in time order, every
// timer due by the new time, each seeing that time, as a program's loop that wakes late does;
// a timer set while firing runs at a later advance. Timers of no delay keep the browser's own
// setTimeout: they wait for nothing.
function installTestClock() {
  const browserSetTimeout = window.setTimeout.bind(window);
  const browserClearTimeout = window.clearTimeout.bind(window);
  let now = Math.floor(performance.now());
  const pending = new Map();  // id -> { due, callback, args }
  let nextId = 1;
  performance.now = () => now;
  window.setTimeout = (callback, delay, ...args) => {
    if (!(delay > 0)) return -browserSetTimeout(callback, 0, ...args);
    const id = nextId++;
    pending.set(id, { due: now + Math.floor(delay), callback, args });
    return id;
  };
  window.clearTimeout = (id) => {
    if (id < 0) browserClearTimeout(-id);
    else pending.delete(id);
  };
  window.liftmapTestClock = {
    now: () => now,
    advance(milliseconds) {
      now += milliseconds;
      for (;;) {
        let first = null;
        for (const [id, timer] of pending) {
          if (timer.due <= now && (!first || timer.due < first[1].due)) first = [id, timer];
        }
        if (!first) return;
        pending.delete(first[0]);
        first[1].callback(...first[1].args);
      }
    },
  };
}

// A page with liftmap started and both windows drawn once; on the player's clock when asked.
export async function openLiftmap(browser, pagePath, { testClock = false } = {}) {
  const page = await browser.newPage({ viewport: { width: 1000, height: 800 }, deviceScaleFactor: 1 });
  if (testClock) await page.addInitScript(installTestClock);
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  await page.goto(pathToFileURL(resolve(pagePath)).href);
  await page.waitForFunction(() => window.liftmap && (window.liftmap.ready || window.liftmap.error),
                             null, { timeout: patience });
  const error = await page.evaluate(() => window.liftmap.error);
  if (error) throw new Error(`the page failed: ${error}`);
  return { page, problems };
}

export async function idle(page) {
  return page.evaluate(() => window.liftmap.whenIdle());
}

async function box(page, window) {
  return page.locator(canvasOf[window]).boundingBox();
}

async function click(page, [x, y], button, window) {
  const at = await box(page, window);
  const name = ['left', 'middle', 'right'][button - 1];
  await page.mouse.click(at.x + x, at.y + y, { button: name });
}

async function key(page, window, name) {
  await page.locator(canvasOf[window]).focus();
  await page.keyboard.press(keyNames[name] || name);
}

const advanceClock = (page, milliseconds) =>
  page.evaluate((by) => window.liftmapTestClock.advance(by), milliseconds);

async function drag(page, [[x0, y0], [x1, y1]], button, motions, release, clockPerMotion) {
  const at = await box(page, 'output');
  const name = ['left', 'middle', 'right'][button - 1];
  await page.mouse.move(at.x + x0, at.y + y0);
  await page.mouse.down({ button: name });
  for (let i = 1; i <= motions; ++i) {
    if (clockPerMotion > 0) await advanceClock(page, clockPerMotion);
    await page.mouse.move(at.x + x0 + Math.round(((x1 - x0) * i) / motions),
                          at.y + y0 + Math.round(((y1 - y0) * i) / motions));
  }
  if (release) await page.mouse.up({ button: name });
}

// What the canvas shows on the screen, pixel for pixel: the page lays its canvases out on whole
// pixels, unscaled.
export async function capture(page, window, path) {
  const at = await box(page, window);
  if (![at.x, at.y, at.width, at.height].every(Number.isInteger)) {
    throw new Error(`the ${window} window's canvas is not on the pixel grid: ${JSON.stringify(at)}`);
  }
  await page.screenshot({ path, clip: at });
}

// Timer ticks, each waited for: a spinning view draws one output frame a tick, a still one
// none, and the input window none. The number of ticks that drew otherwise.
async function ticks(page, count, spinning) {
  let amiss = 0;
  let before = await idle(page);
  for (let tick = 0; tick < count; ++tick) {
    await advanceClock(page, tickPeriod);
    const after = await idle(page);
    const drawn = after.OutputWindow - before.OutputWindow;
    if (drawn !== (spinning ? 1 : 0) || after.InputWindow !== before.InputWindow) amiss += 1;
    before = after;
  }
  return amiss;
}

async function play(page, steps) {
  const result = { ticksAmiss: 0 };
  for (const step of steps) {
    if (step.click) await click(page, step.click, step.button || 1, step.window || 'input');
    else if (step.key) await key(page, step.window, step.key);
    else if (step.drag) {
      await drag(page, step.drag, step.button || 1, step.motions || 10, step.release !== false,
                 step.clockPerMotion || 0);
    } else if (step.ticks) result.ticksAmiss += await ticks(page, step.ticks, step.spinning);
    if (await page.evaluate(() => window.liftmap.exitStatus !== null)) break;
    await idle(page);
  }
  return result;
}

async function main() {
  const [pagePath, scenePath, outputFolder] = process.argv.slice(2);
  if (!outputFolder) {
    console.error('usage: node play-page.mjs <liftmap.html> <scene.json> <output-folder>');
    process.exit(2);
  }
  const scene = JSON.parse(readFileSync(scenePath, 'utf8'));
  const browser = await launchBrowser();
  try {
    const { page, problems } = await openLiftmap(browser, pagePath, { testClock: true });
    const result = await play(page, scene.steps);
    const state = await page.evaluate(() => ({
      exitStatus: window.liftmap.exitStatus,
      error: window.liftmap.error,
      status: document.getElementById('liftmap-status').textContent,
      console: document.getElementById('liftmap-console').textContent,
    }));
    if (state.exitStatus === null) {
      for (const window of ['input', 'output']) await capture(page, window, join(outputFolder, `${window}.png`));
    }
    writeFileSync(join(outputFolder, 'console.txt'), state.console);
    writeFileSync(join(outputFolder, 'status.txt'), state.status);
    const numbers = {
      exitStatus: state.exitStatus === null ? -1 : state.exitStatus,
      failed: state.error !== null || problems.length > 0 ? 1 : 0,
      ticksAmiss: result.ticksAmiss,
    };
    // One "name value" a line, for the C++ side.
    writeFileSync(join(outputFolder, 'result.txt'),
                  Object.entries(numbers).map(([name, value]) => `${name} ${value}\n`).join(''));
    if (numbers.failed) console.error(`play-page: ${state.error || ''} ${problems.join('; ')}`);
  } finally {
    await browser.close();
  }
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  main().catch((error) => {
    console.error(`play-page: ${error.stack || error}`);
    process.exit(1);
  });
}
