// Starts DOSBox with QUORVEL.EXE on C: and runs "QUORVEL T1" (or, after
// "?password", "QUORVEL T1 Wsecret"); types the buttons' command lines and
// keys; pauses the PC while the page is hidden. js-dos.js leaves its
// minified names as globals, so everything here stays inside this function.
(function () {
  "use strict";

  const withPassword = new URLSearchParams(location.search).has("password");
  const startLine = withPassword ? "QUORVEL T1 Wsecret" : "QUORVEL T1";
  const statusLine = document.getElementById("status");

  // A fixed, modest speed: about a 386SX's, plenty for DOS's text screens.
  const dosboxConf = [
    "[cpu]",
    "cycles=fixed 5000",
    "[autoexec]",
    "@echo off",
    "mount c .",
    "c:",
    "cls",
    "echo on",
    startLine,
  ].join("\n");

  // The emulator's DOSBox sleeps a millisecond at a time, each sleep a round
  // trip through this page, which kept a whole core busy on an idle PC. The
  // page answers a sleep only after this many milliseconds: DOSBox then runs
  // the milliseconds it missed at once, so the PC's clock keeps time.
  const sleepAnswerMs = 15;

  // The key codes the emulator takes, for the characters of a command line.
  const shift = 340;
  const alt = 342;
  const named = { esc: 256, enter: 257, tab: 258, space: 32 };
  const keyCodes = { " ": 32, "\t": 258, "\n": 257, ".": 46, "/": 47, "\\": 92, ",": 44,
                     "-": 45, "=": 61, ";": 59 };
  const shifted = { "?": 47, ":": 59, "+": 61, "<": 44, ">": 46, "!": 49 };

  function keyOf(character) {
    if (/[a-z]/.test(character)) return { code: character.toUpperCase().charCodeAt(0) };
    if (/[A-Z]/.test(character)) return { code: character.charCodeAt(0), shift: true };
    if (/[0-9]/.test(character)) return { code: character.charCodeAt(0) };
    if (character in keyCodes) return { code: keyCodes[character] };
    if (character in shifted) return { code: shifted[character], shift: true };
    return null;
  }

  const pause = (ms) => new Promise((done) => setTimeout(done, ms));
  let emulator = null;

  // Presses CODE, with MODIFIER held when given, and lets it go, with time
  // for DOS to read it.
  async function press(code, modifier) {
    if (!emulator) return;
    if (modifier) emulator.sendKeyEvent(modifier, true);
    emulator.sendKeyEvent(code, true);
    await pause(40);
    emulator.sendKeyEvent(code, false);
    if (modifier) emulator.sendKeyEvent(modifier, false);
    await pause(40);
  }

  async function typeText(text) {
    for (const character of text) {
      const key = keyOf(character);
      if (key) await press(key.code, key.shift ? shift : 0);
    }
  }

  // Esc first: on a blank screen it is the key that brings the screen back
  // (and goes no further); at the prompt it only starts a fresh line.
  async function typeLine(line) {
    await press(named.esc);
    await pause(300);
    await typeText(line + "\n");
  }

  // The menu's Clear: Alt-M opens the menu, C blanks the screen a second later.
  async function blankNow() {
    await press(77, alt);
    await pause(300);
    await press(67);
  }

  for (const button of document.querySelectorAll("#commands button")) {
    button.addEventListener("click", () => typeLine(button.dataset.line));
  }
  for (const button of document.querySelectorAll("#keys button")) {
    const key = button.dataset.key;
    button.addEventListener("click", () => (key === "alt-m" ? press(77, alt) : press(named[key])));
  }
  document.getElementById("blank-now").addEventListener("click", blankNow);
  document.getElementById("restart").addEventListener("click", () => location.reload());
  const screen = document.getElementById("screen");
  // Full screen, and in landscape where the browser lets a page turn it
  // (a phone's, mostly): 80 columns need the long side.
  document.getElementById("full-screen").addEventListener("click", () => {
    if (!screen.requestFullscreen) return;
    screen.requestFullscreen()
      .then(() => window.screen.orientation?.lock?.("landscape"))
      .catch(() => {});
  });

  // A hidden page costs nothing: the PC stops, and goes on where it was.
  function followVisibility() {
    if (!emulator) return;
    if (document.visibilityState === "hidden") {
      emulator.pause();
      statusLine.textContent = "The PC is paused while the page is hidden.";
    } else {
      emulator.resume();
      statusLine.textContent = "The PC is running: " + startLine;
    }
  }
  document.addEventListener("visibilitychange", followVisibility);

  function slowSleeps(commandInterface) {
    const send = commandInterface.sendClientMessage.bind(commandInterface);
    commandInterface.sendClientMessage = (name, props, transfer) => {
      if (name !== "wc-sync-sleep") return send(name, props, transfer);
      setTimeout(() => send(name, props, transfer), sleepAnswerMs);
    };
  }

  async function start() {
    const program = new Uint8Array(await (await fetch("QUORVEL.EXE")).arrayBuffer());
    Dos(screen, {
      dosboxConf: dosboxConf,
      initFs: [{ path: "QUORVEL.EXE", contents: program }],
      pathPrefix: new URL("emulators/", location.href).href,
      backend: "dosbox",
      backendLocked: true,
      kiosk: true,
      autoStart: true,
      noCloud: true,
      // The mouse over the screen goes to DOS's mouse as it moves, no capture.
      mouseCapture: false,
      // A plain 2-D canvas: a text screen needs no WebGL, and costs less without it.
      renderBackend: "canvas",
      onEvent: (event, value) => {
        if (event === "ci-ready") {
          emulator = value;
          slowSleeps(value);
          followVisibility();
          // For the page's test and for anyone at the console.
          window.quorvelPage = { emulator: value, typeText, press, blankNow, startLine };
        }
      },
    });
  }

  start().catch((error) => {
    statusLine.textContent = "The PC could not start: " + error;
  });
})();
