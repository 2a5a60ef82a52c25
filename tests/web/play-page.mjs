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
// A scene may give a "viewport": {"width", "height", "scale", "touch"} (CSS pixels, device
// pixels per CSS pixel, a touch screen); the default is 1000 x 800 at scale 1 with a mouse.
// Touch steps, in CSS pixels of the window, are real touch events of the browser:
// {"tap": [x, y], "window"}, {"touchDrag": [[x0, y0], [x1, y1]], "motions", "release",
// "clockPerMotion"} and {"pinch": [x, y], "from": d0, "to": d1, "motions", "release"} in the
// output window (two fingers level with (x, y), d0 apart, moved to d1 apart). {"press": key,
// "window"} presses the key button of data-key `key` under the window (a tap on a touch
// screen, a click otherwise), and {"resize": [width, height]} resizes the viewport. With
// "captureSteps" the windows are also saved after every step, as step-N-input.png and
// step-N-output.png, with the frames drawn so far in step-N.txt.
//
// Writes input.png and output.png (the two canvases, while the program runs, in device
// pixels), console.txt and status.txt (the page's console and status line) and result.txt: the
// exit status (-1 while running), whether the page failed, the number of ticks that drew other
// frames than the scene expects, the page's layout at load (sideways scrolling in CSS pixels,
// whether each canvas lies wholly on screen, whether the input window has the focus, each
// canvas's size in pixels) and at the end (the sizes, the toggle buttons' states) and, after
// the program ended, whether a click on a window still gave it the focus.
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

export const desktopViewport = { width: 1000, height: 800, scale: 1, touch: false };

// A page with liftmap started and both windows drawn once; on the player's clock when asked.
export async function openLiftmap(browser, pagePath,
                                  { testClock = false, viewport = desktopViewport } = {}) {
  const context = await browser.newContext({
    viewport: { width: viewport.width, height: viewport.height },
    deviceScaleFactor: viewport.scale, hasTouch: viewport.touch, isMobile: viewport.touch,
  });
  const page = await context.newPage();
  page.once('close', () => context.close().catch(() => {}));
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

// The page's layout, and every canvas's size in its pixels.
async function layout(page) {
  return page.evaluate(() => {
    const onScreen = (element) => {
      const box = element.getBoundingClientRect();
      return box.left >= 0 && box.top >= 0 && box.right <= innerWidth && box.bottom <= innerHeight ? 1 : 0;
    };
    const input = document.getElementById('liftmap-window-1');
    const output = document.getElementById('liftmap-window-2');
    return {
      sidewaysScroll: document.documentElement.scrollWidth - innerWidth,
      inputOnScreen: onScreen(input), outputOnScreen: onScreen(output),
      inputFocused: document.activeElement === input ? 1 : 0,
      inputWidth: input.width, inputHeight: input.height,
      outputWidth: output.width, outputHeight: output.height,
    };
  });
}

// The toggle buttons' states: "toggle.<window title>.<key>" 1 when pressed.
async function toggles(page) {
  return page.evaluate(() => {
    const states = {};
    for (const button of document.querySelectorAll('.liftmap-window button[aria-pressed]')) {
      const title = button.closest('.liftmap-window').querySelector('canvas').dataset.title;
      states[`toggle.${title}.${button.dataset.key}`] = button.getAttribute('aria-pressed') === 'true' ? 1 : 0;
    }
    return states;
  });
}

// Touch points through the browser's own input: the page gets real touch events.
async function touch(page, type, points) {
  if (!page.liftmapTouch) page.liftmapTouch = await page.context().newCDPSession(page);
  await page.liftmapTouch.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map(([x, y], id) => ({ x, y, id })),
  });
}

async function tap(page, [x, y], window) {
  const at = await box(page, window);
  await touch(page, 'touchStart', [[at.x + x, at.y + y]]);
  await touch(page, 'touchEnd', []);
}

async function touchDrag(page, [[x0, y0], [x1, y1]], motions, release, clockPerMotion) {
  const at = await box(page, 'output');
  await touch(page, 'touchStart', [[at.x + x0, at.y + y0]]);
  for (let i = 1; i <= motions; ++i) {
    if (clockPerMotion > 0) await advanceClock(page, clockPerMotion);
    await touch(page, 'touchMove', [[at.x + x0 + Math.round(((x1 - x0) * i) / motions),
                                     at.y + y0 + Math.round(((y1 - y0) * i) / motions)]]);
  }
  if (release) await touch(page, 'touchEnd', []);
}

async function pinch(page, [x, y], from, to, motions, release) {
  const at = await box(page, 'output');
  const fingers = (apart) => [[at.x + x - apart / 2, at.y + y], [at.x + x + apart / 2, at.y + y]];
  await touch(page, 'touchStart', fingers(from));
  for (let i = 1; i <= motions; ++i) {
    await touch(page, 'touchMove', fingers(from + Math.round(((to - from) * i) / motions)));
  }
  if (release) await touch(page, 'touchEnd', []);
}

async function press(page, key, window, viewport) {
  const frame = page.locator('.liftmap-window', { has: page.locator(canvasOf[window]) });
  const button = frame.locator(`button[data-key="${key}"]`);
  if (!viewport.touch) {
    await button.click();
    return;
  }
  await button.scrollIntoViewIfNeeded();
  const at = await button.boundingBox();
  await touch(page, 'touchStart', [[at.x + at.width / 2, at.y + at.height / 2]]);
  await touch(page, 'touchEnd', []);
}

async function resize(page, [width, height]) {
  await page.setViewportSize({ width, height });
  await page.waitForFunction(([w, h]) => innerWidth === w && innerHeight === h, [width, height]);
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

async function play(page, scene, viewport, outputFolder) {
  const result = { ticksAmiss: 0 };
  let number = 0;
  for (const step of scene.steps) {
    if (step.click) await click(page, step.click, step.button || 1, step.window || 'input');
    else if (step.key) await key(page, step.window, step.key);
    else if (step.drag) {
      await drag(page, step.drag, step.button || 1, step.motions || 10, step.release !== false,
                 step.clockPerMotion || 0);
    } else if (step.ticks) result.ticksAmiss += await ticks(page, step.ticks, step.spinning);
    else if (step.tap) await tap(page, step.tap, step.window || 'input');
    else if (step.touchDrag) {
      await touchDrag(page, step.touchDrag, step.motions || 10, step.release !== false,
                      step.clockPerMotion || 0);
    } else if (step.pinch) {
      await pinch(page, step.pinch, step.from, step.to, step.motions || 10, step.release !== false);
    } else if (step.press) await press(page, step.press, step.window || 'input', viewport);
    else if (step.resize) await resize(page, step.resize);
    if (await page.evaluate(() => window.liftmap.exitStatus !== null)) break;
    const frames = await idle(page);
    number += 1;
    if (scene.captureSteps) {
      for (const window of ['input', 'output']) {
        await capture(page, window, join(outputFolder, `step-${number}-${window}.png`));
      }
      writeFileSync(join(outputFolder, `step-${number}.txt`),
                    `input ${frames.InputWindow}\noutput ${frames.OutputWindow}\n`);
    }
  }
  return result;
}

// After the end no window takes the focus, nor looks as if it had it: a click on each canvas,
// then whether the focus is in a window and whether a title bar wears the focused colour.
async function focusAfterEnd(page) {
  for (const window of ['input', 'output']) {
    const at = await box(page, window);
    await page.mouse.click(at.x + at.width / 2, at.y + at.height / 2);
  }
  return page.evaluate(() => {
    const screen = document.getElementById('liftmap-screen');
    const plain = getComputedStyle(document.querySelector('.liftmap-title')).backgroundColor;
    let lit = 0;
    for (const title of screen.querySelectorAll('.liftmap-title')) {
      if (getComputedStyle(title).backgroundColor !== plain) lit = 1;
    }
    return { focusAfterEnd: screen.contains(document.activeElement) ? 1 : 0, titleLitAfterEnd: lit };
  });
}

async function main() {
  const [pagePath, scenePath, outputFolder] = process.argv.slice(2);
  if (!outputFolder) {
    console.error('usage: node play-page.mjs <liftmap.html> <scene.json> <output-folder>');
    process.exit(2);
  }
  const scene = JSON.parse(readFileSync(scenePath, 'utf8'));
  const viewport = { ...desktopViewport, ...(scene.viewport || {}) };
  const browser = await launchBrowser();
  try {
    const { page, problems } = await openLiftmap(browser, pagePath, { testClock: true, viewport });
    const atLoad = await layout(page);
    const result = await play(page, scene, viewport, outputFolder);
    const state = await page.evaluate(() => ({
      exitStatus: window.liftmap.exitStatus,
      error: window.liftmap.error,
      status: document.getElementById('liftmap-status').textContent,
      console: document.getElementById('liftmap-console').textContent,
    }));
    let atEnd = {};
    if (state.exitStatus === null) {
      for (const window of ['input', 'output']) await capture(page, window, join(outputFolder, `${window}.png`));
      const { inputWidth, inputHeight, outputWidth, outputHeight } = await layout(page);
      atEnd = { endInputWidth: inputWidth, endInputHeight: inputHeight,
                endOutputWidth: outputWidth, endOutputHeight: outputHeight, ...(await toggles(page)) };
    } else {
      atEnd = await focusAfterEnd(page);
    }
    writeFileSync(join(outputFolder, 'console.txt'), state.console);
    writeFileSync(join(outputFolder, 'status.txt'), state.status);
    const numbers = {
      exitStatus: state.exitStatus === null ? -1 : state.exitStatus,
      failed: state.error !== null || problems.length > 0 ? 1 : 0,
      ticksAmiss: result.ticksAmiss,
      ...atLoad,
      ...atEnd,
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
