// The page around the browser game: it checks for WebGL2, keeps an offline copy (sw.js), shows
// the loading bar over the data download, unlocks Web Audio and (on a touch
// screen) goes full screen in landscape at the first touch, tells the game when the page goes
// out of sight, and offers window.townDefuse, the bridge to the game's automation console:
//
//   townDefuse.console({cmd: 'scene'})   -> {ok: true, scene: 'MainMenu', frame: 212, ...}
//   townDefuse.whenStored()              -> a promise: true once saved progress is on disk
//   townDefuse.state                     'loading', 'running', 'ended', 'no-webgl2' or 'failed'
//   townDefuse.audio()                   the states of the game's audio contexts (suspendAudio())
//   townDefuse.timing                    milliseconds from navigation to the first frame drawn
//   townDefuse.askMotion()               asks for the turn rates where the browser wants the player
//                                        asked (call it inside a touch or click); -> 'granted', ...
'use strict';
(function () {
  var cover = document.getElementById('cover');
  var bar = document.querySelector('#bar div');
  var statusLine = document.getElementById('status');
  var message = document.getElementById('message');
  var canvas = document.getElementById('canvas');
  // This build's version: the game's files are fetched as file?v=<version>, so no cache anywhere
  // can hand a start another build's file.
  var version = document.currentScript.dataset.version;
  var versioned = function (file) { return file + '?v=' + encodeURIComponent(version); };

  var firstFrame;
  var bridge = {
    state: 'loading',
    timing: { firstFrame: null },
    firstFrame: new Promise(function (resolve) { firstFrame = resolve; }),
    console: function (command) {
      if (bridge.state !== 'running') return { ok: false, error: 'the game is not running (' + bridge.state + ')' };
      var line = typeof command === 'string' ? command : JSON.stringify(command);
      return JSON.parse(Module.ccall('td_console', 'string', ['string'], [line]));
    },
    whenStored: function () {
      return Module.tdStorage ? Module.tdStorage.whenStored() : Promise.resolve(false);
    },
    // The states of the game's Web Audio contexts ('suspended' until the first touch or key).
    audio: function () { return (contexts || []).map(function (c) { return c.state; }); },
    // Suspends them, as a browser whose autoplay policy waits for a touch does (a test's stand-in
    // where the browser lets audio start by itself).
    suspendAudio: function () {
      return Promise.all((contexts || []).map(function (c) { return c.suspend(); })).then(function () { return bridge.audio(); });
    },
  };
  window.townDefuse = bridge;

  function say(html, keepBar) {
    message.innerHTML = html;
    message.classList.add('shown');
    cover.classList.remove('gone');
    if (!keepBar) document.getElementById('bar').style.display = 'none';
    statusLine.textContent = '';
  }

  // WebGL2 is OpenGL ES 3.0, what the game draws with: without it there is no game to start.
  function hasWebGL2() {
    try {
      return !!document.createElement('canvas').getContext('webgl2');
    } catch (e) {
      return false;
    }
  }
  if (!hasWebGL2()) {
    bridge.state = 'no-webgl2';
    say('<strong>Town Defuse needs WebGL&nbsp;2</strong>, and this browser does not offer it (or has it switched off). ' +
        'Try an up-to-date Chrome, Firefox, Safari or Edge, and check that hardware acceleration is on in its settings.');
    return;
  }

  // Web Audio may only start after a touch, click or key: every audio context the game makes is
  // resumed at the first of those (and again after one the browser suspended).
  var contexts = [];
  var BaseAudioContext = window.AudioContext || window.webkitAudioContext;
  if (BaseAudioContext) {
    var Tracked = class extends BaseAudioContext {
      constructor(options) {
        super(options);
        contexts.push(this);
      }
    };
    window.AudioContext = Tracked;
    window.webkitAudioContext = Tracked;
  }
  function resumeAudio() {
    contexts.forEach(function (c) {
      if (c.state === 'suspended') c.resume().catch(function () {});
    });
  }

  // The first touch: full screen and landscape, where the browser allows it (a phone's browser
  // locks the orientation only in full screen). A mouse never asks for either; on a desktop
  // the game takes the pointer (pointer lock) when the view is clicked.
  var touched = false;
  function firstTouch() {
    if (touched) return;
    touched = true;
    var root = document.documentElement;
    var lock = function () {
      if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(function () {});
    };
    var full = root.requestFullscreen || root.webkitRequestFullscreen;
    if (full && !document.fullscreenElement) {
      try {
        Promise.resolve(full.call(root, { navigationUI: 'hide' })).then(lock, lock);
      } catch (e) {
        lock();
      }
    } else {
      lock();
    }
  }
  // Turn rates for gyro aim, from the page's devicemotion events (degrees a second about the
  // device's own axes; the screen's turn with them): summed here and taken by the game once a frame
  // (engine/input/motion_web.cpp) while it wants them (Module.tdMotionWanted). Only a secure page
  // gets them. A browser that asks the player first (iOS) answers only inside a touch or click:
  // the question goes out at the first one after the game wants rates.
  var motion = { x: 0, y: 0, z: 0, n: 0, angle: 0, present: false, asked: false };
  var motionNeedsAsking = !!window.DeviceMotionEvent && typeof DeviceMotionEvent.requestPermission === 'function';
  function onMotion(e) {
    var r = e.rotationRate;
    if (!r || (r.alpha === null && r.beta === null && r.gamma === null)) return;
    motion.present = true;
    if (!window.Module || !Module.tdMotionWanted) return;
    motion.x += r.beta || 0;   // about the device's x (right)
    motion.y += r.gamma || 0;  // about its y (up)
    motion.z += r.alpha || 0;  // about its z (out of the screen)
    motion.n += 1;
    motion.angle = screen.orientation ? screen.orientation.angle : window.orientation || 0;
  }
  // Rates that come say there is a sensor. A touch screen's browser that asks first (a phone's)
  // has one, though it sends nothing until allowed.
  if (window.DeviceMotionEvent && window.isSecureContext) {
    window.addEventListener('devicemotion', onMotion);
    if (motionNeedsAsking && navigator.maxTouchPoints > 0) motion.present = true;
  }
  function askMotion() {
    if (!motionNeedsAsking || !window.isSecureContext) return Promise.resolve(motion.present ? 'granted' : 'unavailable');
    if (motion.asked) return Promise.resolve(motion.present ? 'granted' : 'denied');
    motion.asked = true;
    return DeviceMotionEvent.requestPermission().then(function (answer) {
      if (answer !== 'granted') motion.present = false;
      return answer;
    }, function () {
      motion.present = false;
      return 'denied';
    });
  }
  bridge.askMotion = askMotion;

  function gesture(e) {
    resumeAudio();
    if (window.Module && Module.tdMotionWanted && !motion.asked) askMotion();
    if (e.type === 'touchend' || (e.type === 'pointerup' && e.pointerType === 'touch')) firstTouch();
  }
  ['pointerup', 'touchend', 'mousedown', 'keydown'].forEach(function (type) {
    window.addEventListener(type, gesture, { capture: true, passive: true });
  });

  // Out of sight (another tab, the home screen): the game pauses and stores its progress.
  function visibility(hidden) {
    if (bridge.state === 'running' && Module._td_page_hidden) Module._td_page_hidden(hidden ? 1 : 0);
  }
  document.addEventListener('visibilitychange', function () { visibility(document.hidden); });
  window.addEventListener('pagehide', function () { visibility(true); });

  canvas.addEventListener('webglcontextlost', function (e) {
    console.warn('towndefuse: WebGL context lost');
    e.preventDefault();
    say('The graphics stopped working (the browser took WebGL away). <button onclick="location.reload()">Start again</button>');
  });

  // A few start options from the address (?quality=low&scene=Training&seed=3), checked here
  // and by the game's own command line.
  function argumentsFromAddress() {
    var args = [];
    var allowed = { quality: /^(low|medium|high|auto)$/, scene: /^[A-Za-z][A-Za-z ]{0,39}$/, seed: /^\d{1,18}$/ };
    new URLSearchParams(location.search).forEach(function (value, key) {
      if (allowed[key] && allowed[key].test(value)) args.push('--' + key, value);
    });
    return args;
  }

  window.Module = {
    canvas: canvas,
    tdMotion: motion,
    locateFile: function (file) { return versioned(file); },
    arguments: argumentsFromAddress(),
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    // The packed data's download ("Downloading data... (loaded/total)").
    setStatus: function (text) {
      var m = /\((\d+)\/(\d+)\)/.exec(text || '');
      if (m && +m[2] > 0) {
        bar.style.width = Math.min(100, (100 * m[1]) / m[2]).toFixed(1) + '%';
        statusLine.textContent = 'Loading ' + (m[1] / 1048576).toFixed(1) + ' of ' + (m[2] / 1048576).toFixed(1) + ' MB';
      } else if (text) {
        statusLine.textContent = 'Starting' + String.fromCharCode(8230);
      }
    },
    onRuntimeInitialized: function () { bridge.state = 'running'; },
    onFirstFrame: function () {
      bridge.timing.firstFrame = performance.now();
      bar.style.width = '100%';
      cover.classList.add('gone');
      firstFrame(bridge.timing.firstFrame);
    },
    onGameEnded: function (code) {
      bridge.state = 'ended';
      say('Thanks for playing Town Defuse. Your progress is kept.<br><button onclick="location.reload()">Play again</button>');
    },
    onAbort: function (what) {
      bridge.state = 'failed';
      say('The game stopped: ' + String(what).replace(/[<&]/g, '') + '. <button onclick="location.reload()">Start again</button>');
    },
  };

  function startGame() {
    var script = document.createElement('script');
    script.src = versioned('towndefuse.js');
    script.onerror = function () {
      bridge.state = 'failed';
      say('The game could not be loaded. Check the connection and <button onclick="location.reload()">try again</button>');
    };
    document.body.appendChild(script);
  }

  // The offline copy (sw.js). An update installs and takes charge while this game runs (which
  // keeps its own build's files); the next start plays it.
  startGame();
  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js').catch(function (e) {
      console.warn('towndefuse: no offline copy (' + e + ')');
    });
  }
})();
