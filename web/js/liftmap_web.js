// The page side of liftmap's web platform, linked with --js-library: the canvases of the GLUT
// windows, the WebGL renderer of the recorded frames (web/gl/GlContext.h), the layout of the
// windows on the page, the page's events (mouse, touch, keys and key buttons) into the GLUT
// subset (web/glut/Glut.cpp), and the page's own signals for people and tests.
//
// A window's pixels are its canvas's backing-store pixels, the screen's device pixels: the
// program's reshape gets the canvas's size in them, and its mouse positions are given in them.
//
// The renderer draws a frame as the C++ side recorded it: one vertex and one index upload,
// then the runs in order, each a clear or one drawElements call, with the WebGL state set from
// the run's DrawState record where it differs from what this script last set. WebGL state is
// never read back: the script keeps its own copy of what it set (`shadow`).
//
// Signals on window.liftmap:
//   frames[title]   frames drawn into each window so far
//   ready           true once every window has drawn its first frame
//   exitStatus      null while the program runs, its status once it has ended ("q")
//   error           null, or the message of a failure that stopped the program
//   whenIdle()      a promise that settles after an animation frame that left no window
//                   waiting to be drawn
//   benchmark(n)    draws every window n times, each frame waited for to its last pixel, and
//                   gives the mean milliseconds per frame of each window

var LiftmapWebLibrary = {
  $LiftmapWeb: {
    windows: null,      // id -> window record
    order: null,        // ids in creation order
    frameRequested: false,
    frameHandle: 0,
    ended: false,
    timers: null,       // pending setTimeout handles
    grab: null,         // the window that took the first press of the buttons now held
    buttonsHeld: 0,     // bit per GLUT button
    gesture: null,      // the touches now on a window, as one mouse gesture (onTouchStart)
    listening: false,
    resizeObserver: null,
    resolutionQuery: null,
    // No window is laid out lower than this, in CSS pixels: on a screen with less room the
    // page scrolls instead.
    minimumHeight: 160,

    // Word offsets of DrawState (web/gl/DrawState.h).
    layout: {
      words: 278, flags: 0, depthFunc: 1, stencilFunc: 2, stencilRef: 3, stencilValueMask: 4,
      stencilFail: 5, stencilDepthFail: 6, stencilPass: 7, stencilWriteMask: 8,
      blendSource: 9, blendDestination: 10, viewport: 11, lineWidth: 15, clearColor: 16,
      clearDepth: 20, clearStencil: 21, lightCount: 22, colorMaterialMask: 23, mvp: 24,
      modelview: 40, normalMatrix: 56, shininess: 65, sceneAmbient: 66, material: 70,
      lights: 86, lightWords: 24
    },
    // Bits of DrawState.flags.
    flag: {
      depthTest: 1, stencilTest: 2, blend: 4, lighting: 8, depthMask: 16, colorMaskRed: 32,
      colorMaskGreen: 64, colorMaskBlue: 128, colorMaskAlpha: 256, normalize: 512,
      cullFace: 1024
    },

    unlitVertexShader:
      'attribute vec3 aPosition;\n' +
      'attribute vec4 aColor;\n' +
      'uniform mat4 uMvp;\n' +
      'varying vec4 vColor;\n' +
      'void main() {\n' +
      '  vColor = aColor;\n' +
      '  gl_Position = uMvp * vec4(aPosition, 1.0);\n' +
      '  gl_PointSize = 1.0;\n' +
      '}\n',

    // OpenGL's fixed-function lighting, per vertex in eye coordinates, with a viewer at
    // infinity and one-sided lighting: emission + ambient * scene ambient, plus for each light
    // its attenuation and spot factor times ambient * light ambient + max(n.l, 0) diffuse *
    // light diffuse + (n.h)^shininess specular * light specular. Components that follow the
    // colour (colour material) take the vertex colour; the alpha is the diffuse alpha.
    litVertexShader:
      'precision highp float;\n' +
      'attribute vec3 aPosition;\n' +
      'attribute vec3 aNormal;\n' +
      'attribute vec4 aColor;\n' +
      'uniform mat4 uMvp;\n' +
      'uniform mat4 uModelview;\n' +
      'uniform mat3 uNormalMatrix;\n' +
      'uniform bool uNormalize;\n' +
      'uniform int uLightCount;\n' +
      'uniform vec4 uSceneAmbient;\n' +
      'uniform vec4 uMaterial[4];\n' +      // ambient, diffuse, specular, emission
      'uniform vec4 uFollows;\n' +          // 1 where that component is the vertex colour
      'uniform float uShininess;\n' +
      'uniform vec4 uLights[48];\n' +       // 6 vec4 a light, as ShaderLight
      'varying vec4 vColor;\n' +
      'void main() {\n' +
      '  vec4 eye = uModelview * vec4(aPosition, 1.0);\n' +
      '  vec3 n = uNormalMatrix * aNormal;\n' +
      '  if (uNormalize && dot(n, n) > 0.0) n = normalize(n);\n' +
      '  vec4 ambient = mix(uMaterial[0], aColor, uFollows.x);\n' +
      '  vec4 diffuse = mix(uMaterial[1], aColor, uFollows.y);\n' +
      '  vec4 specular = mix(uMaterial[2], aColor, uFollows.z);\n' +
      '  vec4 emission = mix(uMaterial[3], aColor, uFollows.w);\n' +
      '  vec3 color = emission.rgb + ambient.rgb * uSceneAmbient.rgb;\n' +
      '  for (int i = 0; i < 8; ++i) {\n' +
      '    if (i >= uLightCount) break;\n' +
      '    vec4 position = uLights[i * 6 + 3];\n' +
      '    vec4 spot = uLights[i * 6 + 4];\n' +
      '    vec4 falloff = uLights[i * 6 + 5];\n' +
      '    vec3 toLight;\n' +
      '    float attenuation = 1.0;\n' +
      '    if (position.w != 0.0) {\n' +
      '      vec3 d = position.xyz / position.w - eye.xyz / eye.w;\n' +
      '      float distance = length(d);\n' +
      '      toLight = distance > 0.0 ? d / distance : vec3(0.0, 0.0, 1.0);\n' +
      '      attenuation = 1.0 / (falloff.y + falloff.z * distance +\n' +
      '                           falloff.w * distance * distance);\n' +
      '    } else {\n' +
      '      toLight = normalize(position.xyz);\n' +
      '    }\n' +
      '    if (falloff.x > -1.0) {\n' +
      '      float c = dot(-toLight, normalize(spot.xyz));\n' +
      '      attenuation *= c < falloff.x ? 0.0 : pow(max(c, 0.0), spot.w);\n' +
      '    }\n' +
      '    float nDotL = max(dot(n, toLight), 0.0);\n' +
      '    vec3 term = ambient.rgb * uLights[i * 6].rgb +\n' +
      '                nDotL * diffuse.rgb * uLights[i * 6 + 1].rgb;\n' +
      '    if (nDotL > 0.0) {\n' +
      '      vec3 h = normalize(toLight + vec3(0.0, 0.0, 1.0));\n' +
      '      float nDotH = max(dot(n, h), 0.0);\n' +
      '      float shine = uShininess == 0.0 ? 1.0 : pow(nDotH, uShininess);\n' +
      '      term += shine * specular.rgb * uLights[i * 6 + 2].rgb;\n' +
      '    }\n' +
      '    color += attenuation * term;\n' +
      '  }\n' +
      '  vColor = vec4(clamp(color, 0.0, 1.0), clamp(diffuse.a, 0.0, 1.0));\n' +
      '  gl_Position = uMvp * vec4(aPosition, 1.0);\n' +
      '}\n',

    fragmentShader:
      '#ifdef GL_FRAGMENT_PRECISION_HIGH\n' +
      'precision highp float;\n' +
      '#else\n' +
      'precision mediump float;\n' +
      '#endif\n' +
      'varying vec4 vColor;\n' +
      'void main() {\n' +
      '  gl_FragColor = vColor;\n' +
      '}\n',

    // --- The page --------------------------------------------------------------------------

    init: function() {
      if (LiftmapWeb.windows) return;
      LiftmapWeb.windows = {};
      LiftmapWeb.order = [];
      LiftmapWeb.timers = new Set();
      window.liftmap = {
        frames: {},
        ready: false,
        exitStatus: null,
        error: null,
        whenIdle: LiftmapWeb.whenIdle,
        benchmark: LiftmapWeb.benchmark
      };
    },

    element: function(id, tag, parent) {
      var found = document.getElementById(id);
      if (found) return found;
      var created = document.createElement(tag);
      created.id = id;
      (parent || document.body).appendChild(created);
      return created;
    },

    setStatus: function(text, kind) {
      var status = LiftmapWeb.element('liftmap-status', 'p');
      status.textContent = text;
      status.className = kind || '';
    },

    // Calls into the program. "q" ends it with exit(0), which arrives here as the runtime's
    // ExitStatus; the page then stops delivering events and says so.
    call: function(action) {
      if (LiftmapWeb.ended) return;
      try {
        action();
      } catch (e) {
        if (e instanceof ExitStatus) {
          LiftmapWeb.end(e.status);
        } else if (e !== 'unwind') {
          LiftmapWeb.fail(e);
          throw e;
        }
      }
    },

    stop: function() {
      LiftmapWeb.ended = true;
      LiftmapWeb.timers.forEach(function(handle) { clearTimeout(handle); });
      LiftmapWeb.timers.clear();
      if (LiftmapWeb.frameRequested) cancelAnimationFrame(LiftmapWeb.frameHandle);
      LiftmapWeb.frameRequested = false;
      LiftmapWeb.listen(false);
      LiftmapWeb.gesture = null;
      LiftmapWeb.grab = null;
      LiftmapWeb.buttonsHeld = 0;
      var screen = document.getElementById('liftmap-screen');
      if (screen) screen.classList.add('ended');
      // An ended program takes no keys: no window keeps or takes the focus.
      (LiftmapWeb.order || []).forEach(function(id) {
        var win = LiftmapWeb.windows[id];
        if (win.frame.contains(document.activeElement)) document.activeElement.blur();
        win.canvas.removeAttribute('tabindex');
        win.buttons.forEach(function(button) { button.disabled = true; });
      });
    },

    end: function(status) {
      LiftmapWeb.stop();
      window.liftmap.exitStatus = status;
      LiftmapWeb.setStatus('liftmap has ended (exit status ' + status +
                           '). Reload the page to start it again.', 'ended');
    },

    fail: function(error) {
      LiftmapWeb.stop();
      window.liftmap.error = String(error);
      LiftmapWeb.setStatus('liftmap stopped: ' + error, 'error');
    },

    // --- Layout ----------------------------------------------------------------------------

    // The windows share the width of #liftmap-screen: side by side, or one above the other
    // when that gives larger pictures (the program draws a square of the shorter side). Each
    // canvas is as wide as its place and as tall as the viewport leaves room for below the
    // screen's top, every window the same height, none larger than the size the program asked
    // for or lower than minimumHeight. Sizes are whole CSS pixels, so that the canvases stay on
    // the pixel grid; the backing store is that size in device pixels.
    plan: function(stacked) {
      var screen = document.getElementById('liftmap-screen');
      var wins = LiftmapWeb.order.map(function(id) { return LiftmapWeb.windows[id]; });
      screen.classList.toggle('stacked', stacked);
      var gap = parseFloat(getComputedStyle(screen).columnGap) || 0;
      var count = wins.length;
      var column = stacked ? screen.clientWidth
                           : Math.floor((screen.clientWidth - gap * (count - 1)) / count);
      wins.forEach(function(win) {
        var border = win.frame.offsetWidth - win.frame.clientWidth;
        win.planWidth = Math.max(1, Math.min(win.requestedWidth, column - border));
        win.frame.style.width = win.planWidth + 'px';
        win.canvas.style.width = win.planWidth + 'px';
      });
      // What each frame adds to its canvas's height at that width: title, buttons, borders.
      var chrome = wins.map(function(win) { return win.frame.offsetHeight - win.canvas.offsetHeight; });
      var top = screen.getBoundingClientRect().top + window.scrollY;
      var bottom = parseFloat(getComputedStyle(document.body).marginBottom) || 0;
      var room = window.innerHeight - top - bottom;
      var height = stacked
        ? Math.floor((room - chrome.reduce(function(a, b) { return a + b; }, 0) - gap * (count - 1)) / count)
        : Math.floor(room - Math.max.apply(null, chrome));
      height = Math.max(LiftmapWeb.minimumHeight, height);
      var side = Infinity;
      wins.forEach(function(win) {
        win.planHeight = Math.max(1, Math.min(win.requestedHeight, height));
        side = Math.min(side, win.planWidth, win.planHeight);
      });
      return side;
    },

    // Lays the windows out and gives each canvas its size; the windows whose backing store
    // changed size, with that size.
    arrange: function() {
      if (!LiftmapWeb.order.length) return [];
      var stacked = LiftmapWeb.plan(true) > LiftmapWeb.plan(false);
      if (stacked) LiftmapWeb.plan(true);
      var scale = window.devicePixelRatio || 1;
      var changed = [];
      LiftmapWeb.order.forEach(function(id) {
        var win = LiftmapWeb.windows[id];
        win.canvas.style.height = win.planHeight + 'px';
        var width = Math.max(1, Math.round(win.planWidth * scale));
        var height = Math.max(1, Math.round(win.planHeight * scale));
        if (win.canvas.width !== width || win.canvas.height !== height) {
          win.canvas.width = width;
          win.canvas.height = height;
          changed.push(win);
        }
      });
      return changed;
    },

    // The page's size changed: the windows that changed with it get the program's reshape, as
    // a resized desktop window does, and are drawn at once, before the page shows the cleared
    // canvas.
    onResize: function() {
      if (LiftmapWeb.ended) return;
      LiftmapWeb.watchResolution();
      var changed = LiftmapWeb.arrange();
      if (!changed.length) return;
      changed.forEach(function(win) {
        LiftmapWeb.call(function() { _liftmapWebReshape(win.id, win.canvas.width, win.canvas.height); });
      });
      LiftmapWeb.call(function() { _liftmapWebAnimationFrame(); });
    },

    // Device pixels per CSS pixel change without a resize when the page moves to another
    // screen; a media query on the present ratio tells.
    watchResolution: function() {
      var scale = window.devicePixelRatio || 1;
      if (LiftmapWeb.resolutionQuery && LiftmapWeb.resolutionQuery.scale === scale) return;
      if (LiftmapWeb.resolutionQuery) {
        LiftmapWeb.resolutionQuery.list.removeEventListener('change', LiftmapWeb.onResize);
      }
      LiftmapWeb.resolutionQuery = null;
      if (!window.matchMedia || !LiftmapWeb.listening) return;
      var list = window.matchMedia('(resolution: ' + scale + 'dppx)');
      list.addEventListener('change', LiftmapWeb.onResize);
      LiftmapWeb.resolutionQuery = { scale: scale, list: list };
    },

    // --- Events ----------------------------------------------------------------------------

    // A point of the page (clientX, clientY) in the window's pixels, unrounded.
    scaled: function(win, point) {
      var box = win.canvas.getBoundingClientRect();
      var scaleX = box.width > 0 ? win.canvas.width / box.width : 1;
      var scaleY = box.height > 0 ? win.canvas.height / box.height : 1;
      return [(point.clientX - box.left) * scaleX, (point.clientY - box.top) * scaleY];
    },

    // The window pixel under a point of the page.
    position: function(win, point) {
      var at = LiftmapWeb.scaled(win, point);
      return [Math.floor(at[0]), Math.floor(at[1])];
    },

    windowOfCanvas: function(target) {
      for (var i = 0; i < LiftmapWeb.order.length; ++i) {
        var win = LiftmapWeb.windows[LiftmapWeb.order[i]];
        if (win.canvas === target) return win;
      }
      return null;
    },

    windowOfFrame: function(target) {
      for (var i = 0; i < LiftmapWeb.order.length; ++i) {
        var win = LiftmapWeb.windows[LiftmapWeb.order[i]];
        if (win.frame === target) return win;
      }
      return null;
    },

    // Keys go to the window whose frame holds the focus: its canvas or one of its buttons.
    focusWindow: function(win) {
      if (!LiftmapWeb.ended) win.canvas.focus({ preventScroll: true });
    },

    sendButton: function(win, button, state, at) {
      LiftmapWeb.call(function() { _liftmapWebMouse(win.id, button, state, at[0], at[1]); });
    },

    sendMotion: function(win, at, held) {
      win.lastX = at[0];
      win.lastY = at[1];
      LiftmapWeb.call(function() { _liftmapWebMotion(win.id, at[0], at[1], held); });
    },

    // GLUT's buttons are the page's: 0 left, 1 middle, 2 right.
    onMouseDown: function(event) {
      var win = LiftmapWeb.windowOfCanvas(event.currentTarget);
      if (!win || event.button > 2 || LiftmapWeb.gesture) return;
      event.preventDefault();
      LiftmapWeb.focusWindow(win);
      // The press grab: until every button is up again, the window of the first press gets
      // the presses, releases and motion, wherever the pointer is.
      var target = LiftmapWeb.grab || win;
      LiftmapWeb.grab = target;
      LiftmapWeb.buttonsHeld |= 1 << event.button;
      var at = LiftmapWeb.position(target, event);
      target.lastX = at[0];
      target.lastY = at[1];
      LiftmapWeb.sendButton(target, event.button, 0, at);
    },

    onMouseUp: function(event) {
      var target = LiftmapWeb.grab;
      var bit = 1 << event.button;
      if (!target || !(LiftmapWeb.buttonsHeld & bit)) return;
      event.preventDefault();
      LiftmapWeb.buttonsHeld &= ~bit;
      if (!LiftmapWeb.buttonsHeld) LiftmapWeb.grab = null;
      LiftmapWeb.sendButton(target, event.button, 1, LiftmapWeb.position(target, event));
    },

    onMouseMove: function(event) {
      var target = LiftmapWeb.grab;
      var held = 1;
      if (!target) {
        target = LiftmapWeb.windowOfCanvas(event.target);
        held = 0;
      }
      if (!target) return;
      LiftmapWeb.sendMotion(target, LiftmapWeb.position(target, event), held);
    },

    // Touch, as the mouse. The first finger on a window is its left button: pressed where the
    // finger lands, moved with it, released where it lifts (a tap is a click, a drag a drag).
    // On a window whose buttons carry data-pinch, a second finger makes the gesture a right
    // drag: the left button goes up, a left click where it was stops any spin that release may
    // have started, and the right button goes down at the fingers' midpoint; the pointer then
    // moves up by as many pixels as the fingers spread apart and down as they close. Other
    // fingers, and the finger left after a pinch, do nothing until all are lifted. Motion
    // comes only when the window pixel changes, as a mouse's does.
    touchWithId: function(list, identifier) {
      for (var i = 0; i < list.length; ++i) {
        if (list[i].identifier === identifier) return list[i];
      }
      return null;
    },

    onTouchStart: function(event) {
      var win = LiftmapWeb.windowOfCanvas(event.currentTarget);
      if (!win) return;
      // No page scroll or zoom, and no mouse events made up from the touch.
      event.preventDefault();
      var gesture = LiftmapWeb.gesture;
      if (!gesture) {
        if (LiftmapWeb.grab) return;  // the mouse holds a button
        var touch = event.changedTouches[0];
        LiftmapWeb.focusWindow(win);
        var at = LiftmapWeb.position(win, touch);
        gesture = { win: win, first: touch.identifier, second: null, state: 'press', at: at };
        LiftmapWeb.gesture = gesture;
        win.lastX = at[0];
        win.lastY = at[1];
        LiftmapWeb.sendButton(win, 0, 0, at);
      }
      // Two fingers may land in one event.
      if (gesture.win !== win || gesture.state !== 'press' || !win.pinch) return;
      var first = LiftmapWeb.touchWithId(event.touches, gesture.first);
      var second = null;
      for (var i = 0; i < event.changedTouches.length && !second; ++i) {
        if (event.changedTouches[i].identifier !== gesture.first) second = event.changedTouches[i];
      }
      if (!first || !second) return;
      LiftmapWeb.sendButton(win, 0, 1, gesture.at);
      LiftmapWeb.sendButton(win, 0, 0, gesture.at);
      LiftmapWeb.sendButton(win, 0, 1, gesture.at);
      var a = LiftmapWeb.scaled(win, first), b = LiftmapWeb.scaled(win, second);
      gesture.second = second.identifier;
      gesture.state = 'pinch';
      gesture.distance = Math.hypot(a[0] - b[0], a[1] - b[1]);
      gesture.centre = [Math.floor((a[0] + b[0]) / 2), Math.floor((a[1] + b[1]) / 2)];
      gesture.at = gesture.centre.slice();
      win.lastX = gesture.at[0];
      win.lastY = gesture.at[1];
      LiftmapWeb.sendButton(win, 2, 0, gesture.at);
    },

    onTouchMove: function(event) {
      var gesture = LiftmapWeb.gesture;
      event.preventDefault();
      if (!gesture || gesture.win.canvas !== event.currentTarget) return;
      var win = gesture.win, at;
      if (gesture.state === 'press') {
        var finger = LiftmapWeb.touchWithId(event.touches, gesture.first);
        if (!finger) return;
        at = LiftmapWeb.position(win, finger);
      } else if (gesture.state === 'pinch') {
        var first = LiftmapWeb.touchWithId(event.touches, gesture.first);
        var second = LiftmapWeb.touchWithId(event.touches, gesture.second);
        if (!first || !second) return;
        var a = LiftmapWeb.scaled(win, first), b = LiftmapWeb.scaled(win, second);
        var spread = Math.hypot(a[0] - b[0], a[1] - b[1]) - gesture.distance;
        at = [gesture.centre[0], gesture.centre[1] - Math.round(spread)];
      } else {
        return;
      }
      if (at[0] === gesture.at[0] && at[1] === gesture.at[1]) return;
      gesture.at = at;
      LiftmapWeb.sendMotion(win, at, 1);
    },

    // A lifted or cancelled finger releases its button where the gesture last moved it.
    onTouchEnd: function(event) {
      var gesture = LiftmapWeb.gesture;
      if (event.cancelable) event.preventDefault();
      if (!gesture || gesture.win.canvas !== event.currentTarget) return;
      for (var i = 0; i < event.changedTouches.length; ++i) {
        var id = event.changedTouches[i].identifier;
        if (gesture.state === 'press' && id === gesture.first) {
          gesture.state = 'done';
          LiftmapWeb.sendButton(gesture.win, 0, 1, gesture.at);
        } else if (gesture.state === 'pinch' && (id === gesture.first || id === gesture.second)) {
          gesture.state = 'done';
          LiftmapWeb.sendButton(gesture.win, 2, 1, gesture.at);
        }
      }
      if (event.targetTouches.length === 0) LiftmapWeb.gesture = null;
    },

    specialKeys: {
      ArrowLeft: 100, ArrowUp: 101, ArrowRight: 102, ArrowDown: 103, PageUp: 104,
      PageDown: 105, Home: 106, End: 107, Insert: 108
    },
    namedKeys: { Enter: 13, Escape: 27, Backspace: 8, Delete: 127 },

    // Gives the window the key of the page's name `name` (KeyboardEvent.key); false for a key
    // GLUT has no code for. A toggle button of that key in the window shows the flip of the
    // flag that the key flips.
    pressKey: function(win, name) {
      var special = LiftmapWeb.specialKeys[name];
      var key = LiftmapWeb.namedKeys[name];
      if (special === undefined && key === undefined && name.length === 1) key = name.charCodeAt(0);
      if (special === undefined && (key === undefined || key > 255)) return false;
      if (special !== undefined) {
        LiftmapWeb.call(function() { _liftmapWebSpecial(win.id, special, win.lastX, win.lastY); });
      } else {
        LiftmapWeb.call(function() { _liftmapWebKeyboard(win.id, key, win.lastX, win.lastY); });
      }
      if (LiftmapWeb.ended) return true;
      win.buttons.forEach(function(button) {
        if (button.dataset.key !== name || !button.hasAttribute('aria-pressed')) return;
        button.setAttribute('aria-pressed', button.getAttribute('aria-pressed') === 'true' ? 'false' : 'true');
      });
      return true;
    },

    // Keys with Ctrl, Alt or Meta stay the browser's, and so do the function keys and Tab; a
    // focused button keeps Enter and the space bar, which press it.
    onKeyDown: function(event) {
      var win = LiftmapWeb.windowOfFrame(event.currentTarget);
      if (!win || event.ctrlKey || event.altKey || event.metaKey) return;
      if (event.target !== win.canvas && (event.key === 'Enter' || event.key === ' ')) return;
      if (LiftmapWeb.pressKey(win, event.key)) event.preventDefault();
    },

    // A key button presses its key in its window. Pressed with a pointer, it hands the focus
    // to the window's canvas, so that typed keys go on to that window; pressed from the
    // keyboard, the focus stays on the button, inside the same window.
    onKeyButton: function(event) {
      var button = event.currentTarget;
      var win = LiftmapWeb.windowOfFrame(button.closest('.liftmap-window'));
      if (!win || LiftmapWeb.ended) return;
      if (event.detail !== 0) LiftmapWeb.focusWindow(win);
      LiftmapWeb.pressKey(win, button.dataset.key);
    },

    onContextMenu: function(event) { event.preventDefault(); },

    listen: function(on) {
      if (on === LiftmapWeb.listening) return;
      LiftmapWeb.listening = on;
      var method = on ? 'addEventListener' : 'removeEventListener';
      var active = { passive: false };
      LiftmapWeb.order.forEach(function(id) {
        var win = LiftmapWeb.windows[id];
        var canvas = win.canvas;
        canvas[method]('mousedown', LiftmapWeb.onMouseDown);
        canvas[method]('contextmenu', LiftmapWeb.onContextMenu);
        canvas[method]('touchstart', LiftmapWeb.onTouchStart, active);
        canvas[method]('touchmove', LiftmapWeb.onTouchMove, active);
        canvas[method]('touchend', LiftmapWeb.onTouchEnd, active);
        canvas[method]('touchcancel', LiftmapWeb.onTouchEnd, active);
        win.frame[method]('keydown', LiftmapWeb.onKeyDown);
        win.buttons.forEach(function(button) { button[method]('click', LiftmapWeb.onKeyButton); });
      });
      document[method]('mousemove', LiftmapWeb.onMouseMove);
      document[method]('mouseup', LiftmapWeb.onMouseUp);
      window[method]('resize', LiftmapWeb.onResize);
      if (on && window.ResizeObserver) {
        LiftmapWeb.resizeObserver = new ResizeObserver(function() { LiftmapWeb.onResize(); });
        LiftmapWeb.resizeObserver.observe(document.getElementById('liftmap-screen'));
      } else if (!on && LiftmapWeb.resizeObserver) {
        LiftmapWeb.resizeObserver.disconnect();
        LiftmapWeb.resizeObserver = null;
      }
      LiftmapWeb.watchResolution();
    },

    // --- Signals for tests and benchmarks --------------------------------------------------

    whenIdle: function() {
      return new Promise(function(resolve) {
        function check() {
          if (LiftmapWeb.ended ||
              (!LiftmapWeb.frameRequested && _liftmapWebRedisplayPending() === 0)) {
            resolve(Object.assign({}, window.liftmap.frames));
          } else {
            requestAnimationFrame(check);
          }
        }
        requestAnimationFrame(check);
      });
    },

    // Waits until the GPU has drawn everything sent to the window: a pixel read needs the
    // finished picture.
    finish: function(win) {
      var pixel = new Uint8Array(4);
      win.gl.readPixels(0, 0, 1, 1, win.gl.RGBA, win.gl.UNSIGNED_BYTE, pixel);
    },

    benchmark: function(frames) {
      var result = {};
      LiftmapWeb.order.forEach(function(id) {
        var win = LiftmapWeb.windows[id];
        LiftmapWeb.call(function() {
          _liftmapWebPostRedisplay(id);
          _liftmapWebAnimationFrame();
        });
        LiftmapWeb.finish(win);
        var start = performance.now();
        for (var i = 0; i < frames; ++i) {
          LiftmapWeb.call(function() {
            _liftmapWebPostRedisplay(id);
            _liftmapWebAnimationFrame();
          });
          LiftmapWeb.finish(win);
        }
        result[win.title] = (performance.now() - start) / frames;
      });
      return result;
    },

    // --- WebGL -----------------------------------------------------------------------------

    compile: function(gl, vertexSource, fragmentSource) {
      function shader(type, source) {
        var s = gl.createShader(type);
        gl.shaderSource(s, source);
        gl.compileShader(s);
        if (!gl.getShaderParameter(s, gl.COMPILE_STATUS)) throw new Error(gl.getShaderInfoLog(s));
        return s;
      }
      var program = gl.createProgram();
      gl.attachShader(program, shader(gl.VERTEX_SHADER, vertexSource));
      gl.attachShader(program, shader(gl.FRAGMENT_SHADER, fragmentSource));
      gl.bindAttribLocation(program, 0, 'aPosition');
      gl.bindAttribLocation(program, 1, 'aNormal');
      gl.bindAttribLocation(program, 2, 'aColor');
      gl.linkProgram(program);
      if (!gl.getProgramParameter(program, gl.LINK_STATUS)) throw new Error(gl.getProgramInfoLog(program));
      var uniforms = {};
      var count = gl.getProgramParameter(program, gl.ACTIVE_UNIFORMS);
      for (var i = 0; i < count; ++i) {
        var name = gl.getActiveUniform(program, i).name.replace(/\[0\]$/, '');
        uniforms[name] = gl.getUniformLocation(program, name);
      }
      return { program: program, uniforms: uniforms };
    },

    // The WebGL state as this script set it, starting from WebGL's defaults.
    initialShadow: function(width, height) {
      return {
        depthTest: false, stencilTest: false, blend: false, cullFace: false,
        depthFunc: 0x0201, depthMask: true, colorMask: 15,
        stencilFunc: 0x0207, stencilRef: 0, stencilValueMask: 0xFFFFFFFF,
        stencilFail: 0x1E00, stencilDepthFail: 0x1E00, stencilPass: 0x1E00,
        stencilWriteMask: 0xFFFFFFFF, blendSource: 1, blendDestination: 0,
        viewport: [0, 0, width, height], lineWidth: 1,
        clearColor: [0, 0, 0, 0], clearDepth: 1, clearStencil: 0,
        program: null
      };
    },

    createContext: function(canvas, mode) {
      var attributes = {
        alpha: false, depth: (mode & 16) !== 0, stencil: (mode & 32) !== 0, antialias: false,
        premultipliedAlpha: false, preserveDrawingBuffer: false
      };
      var gl = canvas.getContext('webgl2', attributes);
      if (!gl) {
        gl = canvas.getContext('webgl', attributes);
        if (gl && !gl.getExtension('OES_element_index_uint')) gl = null;
      }
      return gl;
    },

    setCapability: function(gl, shadow, name, capability, on) {
      if (shadow[name] === on) return;
      shadow[name] = on;
      if (on) gl.enable(capability); else gl.disable(capability);
    },

    applyMasks: function(win, u32, base) {
      var gl = win.gl, shadow = win.shadow, L = LiftmapWeb.layout, F = LiftmapWeb.flag;
      var flags = u32[base + L.flags];
      var colorMask = (flags >> 5) & 15;
      if (shadow.colorMask !== colorMask) {
        shadow.colorMask = colorMask;
        gl.colorMask((flags & F.colorMaskRed) !== 0, (flags & F.colorMaskGreen) !== 0,
                     (flags & F.colorMaskBlue) !== 0, (flags & F.colorMaskAlpha) !== 0);
      }
      var depthMask = (flags & F.depthMask) !== 0;
      if (shadow.depthMask !== depthMask) {
        shadow.depthMask = depthMask;
        gl.depthMask(depthMask);
      }
      var writeMask = u32[base + L.stencilWriteMask];
      if (shadow.stencilWriteMask !== writeMask) {
        shadow.stencilWriteMask = writeMask;
        gl.stencilMask(writeMask);
      }
    },

    applyClear: function(win, u32, f32, i32, base) {
      var gl = win.gl, shadow = win.shadow, L = LiftmapWeb.layout;
      LiftmapWeb.applyMasks(win, u32, base);
      var c = L.clearColor + base;
      var color = shadow.clearColor;
      if (color[0] !== f32[c] || color[1] !== f32[c + 1] || color[2] !== f32[c + 2] ||
          color[3] !== f32[c + 3]) {
        shadow.clearColor = [f32[c], f32[c + 1], f32[c + 2], f32[c + 3]];
        gl.clearColor(f32[c], f32[c + 1], f32[c + 2], f32[c + 3]);
      }
      if (shadow.clearDepth !== f32[base + L.clearDepth]) {
        shadow.clearDepth = f32[base + L.clearDepth];
        gl.clearDepth(shadow.clearDepth);
      }
      if (shadow.clearStencil !== i32[base + L.clearStencil]) {
        shadow.clearStencil = i32[base + L.clearStencil];
        gl.clearStencil(shadow.clearStencil);
      }
    },

    applyDraw: function(win, u32, f32, i32, base) {
      var gl = win.gl, shadow = win.shadow, L = LiftmapWeb.layout, F = LiftmapWeb.flag;
      var flags = u32[base + L.flags];
      LiftmapWeb.applyMasks(win, u32, base);
      LiftmapWeb.setCapability(gl, shadow, 'depthTest', gl.DEPTH_TEST, (flags & F.depthTest) !== 0);
      LiftmapWeb.setCapability(gl, shadow, 'stencilTest', gl.STENCIL_TEST, (flags & F.stencilTest) !== 0);
      LiftmapWeb.setCapability(gl, shadow, 'blend', gl.BLEND, (flags & F.blend) !== 0);
      LiftmapWeb.setCapability(gl, shadow, 'cullFace', gl.CULL_FACE, (flags & F.cullFace) !== 0);
      if (flags & F.depthTest && shadow.depthFunc !== u32[base + L.depthFunc]) {
        shadow.depthFunc = u32[base + L.depthFunc];
        gl.depthFunc(shadow.depthFunc);
      }
      if (flags & F.stencilTest) {
        var func = u32[base + L.stencilFunc], ref = i32[base + L.stencilRef];
        var valueMask = u32[base + L.stencilValueMask];
        if (shadow.stencilFunc !== func || shadow.stencilRef !== ref ||
            shadow.stencilValueMask !== valueMask) {
          shadow.stencilFunc = func;
          shadow.stencilRef = ref;
          shadow.stencilValueMask = valueMask;
          gl.stencilFunc(func, ref, valueMask);
        }
        var fail = u32[base + L.stencilFail], depthFail = u32[base + L.stencilDepthFail];
        var pass = u32[base + L.stencilPass];
        if (shadow.stencilFail !== fail || shadow.stencilDepthFail !== depthFail ||
            shadow.stencilPass !== pass) {
          shadow.stencilFail = fail;
          shadow.stencilDepthFail = depthFail;
          shadow.stencilPass = pass;
          gl.stencilOp(fail, depthFail, pass);
        }
      }
      if (flags & F.blend) {
        var source = u32[base + L.blendSource], destination = u32[base + L.blendDestination];
        if (shadow.blendSource !== source || shadow.blendDestination !== destination) {
          shadow.blendSource = source;
          shadow.blendDestination = destination;
          gl.blendFunc(source, destination);
        }
      }
      var v = base + L.viewport, viewport = shadow.viewport;
      if (viewport[0] !== i32[v] || viewport[1] !== i32[v + 1] || viewport[2] !== i32[v + 2] ||
          viewport[3] !== i32[v + 3]) {
        shadow.viewport = [i32[v], i32[v + 1], i32[v + 2], i32[v + 3]];
        gl.viewport(i32[v], i32[v + 1], i32[v + 2], i32[v + 3]);
      }
      var width = f32[base + L.lineWidth];
      if (shadow.lineWidth !== width) {
        shadow.lineWidth = width;
        gl.lineWidth(width);
      }

      var lit = (flags & F.lighting) !== 0;
      var program = lit ? win.lit : win.unlit;
      if (shadow.program !== program) {
        shadow.program = program;
        gl.useProgram(program.program);
      }
      var u = program.uniforms;
      gl.uniformMatrix4fv(u.uMvp, false, f32.subarray(base + L.mvp, base + L.mvp + 16));
      if (!lit) return;
      gl.uniformMatrix4fv(u.uModelview, false, f32.subarray(base + L.modelview, base + L.modelview + 16));
      gl.uniformMatrix3fv(u.uNormalMatrix, false, f32.subarray(base + L.normalMatrix, base + L.normalMatrix + 9));
      gl.uniform1i(u.uNormalize, (flags & F.normalize) ? 1 : 0);
      var lights = u32[base + L.lightCount];
      gl.uniform1i(u.uLightCount, lights);
      gl.uniform4fv(u.uSceneAmbient, f32.subarray(base + L.sceneAmbient, base + L.sceneAmbient + 4));
      gl.uniform4fv(u.uMaterial, f32.subarray(base + L.material, base + L.material + 16));
      var follows = u32[base + L.colorMaterialMask];
      gl.uniform4f(u.uFollows, follows & 1, (follows >> 1) & 1, (follows >> 2) & 1, (follows >> 3) & 1);
      gl.uniform1f(u.uShininess, f32[base + L.shininess]);
      if (lights > 0) {
        gl.uniform4fv(u.uLights, f32.subarray(base + L.lights, base + L.lights + lights * L.lightWords));
      }
    },

    drawFrame: function(win, states, runs, runCount, vertices, vertexCount, indices, indexCount) {
      var gl = win.gl, L = LiftmapWeb.layout;
      var u32 = HEAPU32, f32 = HEAPF32, i32 = HEAP32;
      gl.bindBuffer(gl.ARRAY_BUFFER, win.vertexBuffer);
      gl.bufferData(gl.ARRAY_BUFFER, f32.subarray(vertices >> 2, (vertices >> 2) + vertexCount * 10), gl.STREAM_DRAW);
      gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, win.indexBuffer);
      gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, u32.subarray(indices >> 2, (indices >> 2) + indexCount), gl.STREAM_DRAW);
      var applied = -1;
      for (var r = 0; r < runCount; ++r) {
        var run = (runs >> 2) + r * 5;
        var kind = u32[run], state = u32[run + 1];
        var base = (states >> 2) + state * L.words;
        if (kind === 0) {
          LiftmapWeb.applyClear(win, u32, f32, i32, base);
          applied = -1;
          var mask = u32[run + 4] & (gl.COLOR_BUFFER_BIT | (win.depth ? gl.DEPTH_BUFFER_BIT : 0) |
                                     (win.stencil ? gl.STENCIL_BUFFER_BIT : 0));
          if (mask) gl.clear(mask);
          continue;
        }
        if (state !== applied) {
          LiftmapWeb.applyDraw(win, u32, f32, i32, base);
          applied = state;
        }
        var mode = kind === 1 ? gl.TRIANGLES : kind === 2 ? gl.LINES : gl.POINTS;
        gl.drawElements(mode, u32[run + 3], gl.UNSIGNED_INT, u32[run + 2] * 4);
      }
    }
  },

  liftmapWebCreateWindow__deps: ['$LiftmapWeb'],
  liftmapWebCreateWindow: function(id, title, x, y, width, height, mode) {
    LiftmapWeb.init();
    var name = UTF8ToString(title);
    var screen = LiftmapWeb.element('liftmap-screen', 'div');
    var frame = document.createElement('div');
    frame.className = 'liftmap-window';
    var caption = document.createElement('div');
    caption.className = 'liftmap-title';
    caption.textContent = name;
    var canvas = document.createElement('canvas');
    canvas.id = 'liftmap-window-' + id;
    canvas.width = width;
    canvas.height = height;
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
    canvas.tabIndex = 0;
    canvas.title = name;
    canvas.dataset.title = name;
    frame.setAttribute('role', 'group');
    frame.setAttribute('aria-label', name);
    frame.appendChild(caption);
    frame.appendChild(canvas);
    // The page's key buttons for a window of this title go under its canvas.
    var controls = null;
    document.querySelectorAll('.liftmap-controls').forEach(function(candidate) {
      if (!controls && candidate.dataset.window === name) controls = candidate;
    });
    if (controls) frame.appendChild(controls);
    screen.appendChild(frame);

    var gl = LiftmapWeb.createContext(canvas, mode);
    if (!gl) {
      LiftmapWeb.fail('this browser gives no WebGL');
      return 0;
    }
    var win = {
      id: id, title: name, canvas: canvas, frame: frame, gl: gl, lastX: 0, lastY: 0,
      // The size the program asked for, in CSS pixels: the largest the layout gives.
      requestedWidth: width, requestedHeight: height, planWidth: width, planHeight: height,
      buttons: controls ? Array.prototype.slice.call(controls.querySelectorAll('button[data-key]')) : [],
      pinch: controls !== null && controls.dataset.pinch === 'right-drag',
      depth: (mode & 16) !== 0, stencil: (mode & 32) !== 0,
      unlit: LiftmapWeb.compile(gl, LiftmapWeb.unlitVertexShader, LiftmapWeb.fragmentShader),
      lit: LiftmapWeb.compile(gl, LiftmapWeb.litVertexShader, LiftmapWeb.fragmentShader),
      vertexBuffer: gl.createBuffer(), indexBuffer: gl.createBuffer(),
      shadow: LiftmapWeb.initialShadow(width, height)
    };
    // One vertex layout for every run: position, normal, colour (RenderVertex), 40 bytes.
    gl.bindBuffer(gl.ARRAY_BUFFER, win.vertexBuffer);
    gl.enableVertexAttribArray(0);
    gl.enableVertexAttribArray(1);
    gl.enableVertexAttribArray(2);
    gl.vertexAttribPointer(0, 3, gl.FLOAT, false, 40, 0);
    gl.vertexAttribPointer(1, 3, gl.FLOAT, false, 40, 12);
    gl.vertexAttribPointer(2, 4, gl.FLOAT, false, 40, 24);
    // No dithering: the desktop's software renderer has none either.
    gl.disable(gl.DITHER);
    LiftmapWeb.windows[id] = win;
    LiftmapWeb.order.push(id);
    window.liftmap.frames[name] = 0;
    return 1;
  },

  liftmapWebDrawFrame__deps: ['$LiftmapWeb'],
  liftmapWebDrawFrame: function(id, states, stateCount, runs, runCount, vertices, vertexCount,
                                indices, indexCount) {
    var win = LiftmapWeb.windows[id];
    if (!win) return;
    LiftmapWeb.drawFrame(win, states, runs, runCount, vertices, vertexCount, indices, indexCount);
    var frames = window.liftmap.frames;
    frames[win.title] += 1;
    if (!window.liftmap.ready) {
      window.liftmap.ready = LiftmapWeb.order.every(function(other) {
        return frames[LiftmapWeb.windows[other].title] > 0;
      });
      if (window.liftmap.ready) LiftmapWeb.setStatus('liftmap is running.', 'running');
    }
  },

  liftmapWebRequestAnimationFrame__deps: ['$LiftmapWeb'],
  liftmapWebRequestAnimationFrame: function() {
    if (LiftmapWeb.frameRequested || LiftmapWeb.ended) return;
    LiftmapWeb.frameRequested = true;
    LiftmapWeb.frameHandle = requestAnimationFrame(function() {
      LiftmapWeb.frameRequested = false;
      LiftmapWeb.call(function() { _liftmapWebAnimationFrame(); });
    });
  },

  liftmapWebSetTimer__deps: ['$LiftmapWeb'],
  liftmapWebSetTimer: function(milliseconds, handle) {
    if (LiftmapWeb.ended) return;
    var timeout = setTimeout(function() {
      LiftmapWeb.timers.delete(timeout);
      LiftmapWeb.call(function() { _liftmapWebTimerFired(handle); });
    }, milliseconds);
    LiftmapWeb.timers.add(timeout);
  },

  // The windows' first layout: each gets its size before its first reshape.
  liftmapWebArrangeWindows__deps: ['$LiftmapWeb'],
  liftmapWebArrangeWindows: function() {
    LiftmapWeb.init();
    LiftmapWeb.arrange();
    LiftmapWeb.order.forEach(function(id) {
      var win = LiftmapWeb.windows[id];
      _liftmapWebReshape(id, win.canvas.width, win.canvas.height);
    });
  },

  liftmapWebEnterMainLoop__deps: ['$LiftmapWeb'],
  liftmapWebEnterMainLoop: function() {
    LiftmapWeb.init();
    LiftmapWeb.listen(true);
    // The first window opened takes the keys at once.
    if (LiftmapWeb.order.length) LiftmapWeb.focusWindow(LiftmapWeb.windows[LiftmapWeb.order[0]]);
    // Leaves main without unwinding its frame: the runtime takes 'unwind' as a normal return
    // that keeps the program alive.
    throw 'unwind';
  }
};

mergeInto(LibraryManager.library, LiftmapWebLibrary);
