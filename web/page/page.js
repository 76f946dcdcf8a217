// Starts DOSBox with QUORVEL.EXE on C: and runs "QUORVEL T." (or, after
// "?password", "QUORVEL T. Wsecret"), and types the buttons' command lines.
// js-dos.js leaves its minified names as globals, so everything here stays
// inside this function.
(function () {
  "use strict";

  const withPassword = new URLSearchParams(location.search).has("password");
  const startLine = withPassword ? "QUORVEL T. Wsecret" : "QUORVEL T.";
  const statusLine = document.getElementById("status");

  const dosboxConf = [
    "[cpu]",
    "cycles=fixed 20000",
    "[autoexec]",
    "@echo off",
    "mount c .",
    "c:",
    "cls",
    "echo on",
    startLine,
  ].join("\n");

  // The key codes the emulator takes, for the characters of a command line.
  const shift = 340;
  const esc = 256;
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

  // Presses and releases each key in turn, with time for DOS to read it.
  async function typeText(text) {
    if (!emulator) return;
    for (const character of text) {
      const key = keyOf(character);
      if (!key) continue;
      if (key.shift) emulator.sendKeyEvent(shift, true);
      emulator.sendKeyEvent(key.code, true);
      await pause(40);
      emulator.sendKeyEvent(key.code, false);
      if (key.shift) emulator.sendKeyEvent(shift, false);
      await pause(40);
    }
  }

  // Esc first: on a blank screen it is the key that brings the screen back
  // (and goes no further); at the prompt it only starts a fresh line.
  async function typeLine(line) {
    await typeEsc();
    await pause(300);
    await typeText(line + "\n");
  }
  async function typeEsc() {
    if (!emulator) return;
    emulator.sendKeyEvent(esc, true);
    await pause(40);
    emulator.sendKeyEvent(esc, false);
  }

  for (const button of document.querySelectorAll("#commands button")) {
    button.addEventListener("click", () => typeLine(button.dataset.line));
  }

  async function start() {
    const program = new Uint8Array(await (await fetch("QUORVEL.EXE")).arrayBuffer());
    Dos(document.getElementById("screen"), {
      dosboxConf: dosboxConf,
      initFs: [{ path: "QUORVEL.EXE", contents: program }],
      pathPrefix: new URL("emulators/", location.href).href,
      backend: "dosbox",
      backendLocked: true,
      kiosk: true,
      autoStart: true,
      noCloud: true,
      onEvent: (event, value) => {
        if (event === "ci-ready") {
          emulator = value;
          statusLine.textContent = "The PC is running: " + startLine;
          // For the page's test and for anyone at the console.
          window.quorvelPage = { emulator: value, typeText: typeText, startLine: startLine };
        }
      },
    });
  }

  start().catch((error) => {
    statusLine.textContent = "The PC could not start: " + error;
  });
})();
