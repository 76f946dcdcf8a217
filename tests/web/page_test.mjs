// The web page in headless Chromium, driven over the DevTools pipe: it boots
// to the DOS prompt after QUORVEL T1; "Blank now" blanks the screen, which
// costs at most a quarter of a core, stops while the page is hidden and
// comes back as it was after a key; the on-screen keys, the mouse, full
// screen, the links, the layout from 390 px wide (its hint, touch targets,
// the download in the first screen) and the restart work; and
// neither the page nor the browser itself reaches beyond 127.0.0.1 (the
// browser's proxy is a port here that refuses and records every request,
// and its net log is read after the run). A screenshot of each step stays in
// the work folder.
//
//   node page_test.mjs SITE WORK CHROMIUM
import { mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { Chromium, pause } from "./chromium.mjs";

const [site, work, chromiumPath] = process.argv.slice(2);
const here = fileURLToPath(new URL(".", import.meta.url));
const { serve } = await import(pathToFileURL(resolve(here, "../../web/serve.mjs")).href);

const failures = [];
const fail = (what) => {
  failures.push(what);
  console.log(`FAILED: ${what}`);
};
const check = (holds, what) => holds || fail(what);

// The most processor time the page may take while the screen is blank.
const blankCoreGoal = 0.25;
// A request the test itself makes outside, to show that the checks see one.
const probeUrl = "http://quorvel-probe.invalid/";

// A row of text as cells that show something ('#') or nothing ('.').
const cellsOf = (text) => text.padEnd(80).replace(/[^ ]/g, "#").replace(/ /g, ".");
const noticeRow = cellsOf("\u2551  QUORVEL 2.0 is now resident: your screen is guarded.  \u2551");
const promptRow = cellsOf("C:\\>");

// The emulated screen as 25 rows of lit cells, from the emulator's own frame.
const screenCells = (page) => page.evaluate(`(async () => {
  let image;
  try {
    image = await window.quorvelPage.emulator.screenshot();
  } catch {
    return []; // no frame drawn yet
  }
  const cellWidth = image.width / 80;
  const cellHeight = image.height / 25;
  const rows = [];
  for (let row = 0; row < 25; ++row) {
    let cells = "";
    for (let column = 0; column < 80; ++column) {
      let lit = false;
      for (let y = row * cellHeight; y < (row + 1) * cellHeight && !lit; ++y) {
        for (let x = column * cellWidth; x < (column + 1) * cellWidth && !lit; ++x) {
          const at = 4 * (Math.floor(y) * image.width + Math.floor(x));
          lit = image.data[at] + image.data[at + 1] + image.data[at + 2] > 96;
        }
      }
      cells += lit ? "#" : ".";
    }
    rows.push(cells);
  }
  return rows;
})()`);

// The rows with the blinking cursor's cell, the one after the last prompt,
// left out: the cursor is the BIOS's, not what QUORVEL saves and restores.
function withoutCursor(rows) {
  const last = rows.findLastIndex((row) => row.slice(0, 4) === promptRow.slice(0, 4));
  return rows.map((row, at) => (at === last ? row.slice(0, 4) + "." + row.slice(5) : row));
}
const promptRows = (rows) => withoutCursor(rows).filter((row) => row === promptRow).length;
// The prompt below the notice, ready for a command.
function promptShown(rows) {
  const notice = rows.indexOf(noticeRow);
  return notice >= 0 && withoutCursor(rows).slice(notice + 1).includes(promptRow);
}
const litCells = (rows) => rows.join("").split("#").length - 1;
const blankShown = (rows) => rows.length === 25 && !rows.includes(noticeRow) &&
                             litCells(rows) <= 24;

async function waitFor(page, what, seconds, holds) {
  const until = Date.now() + seconds * 1000;
  let rows = [];
  while (Date.now() < until) {
    rows = await screenCells(page);
    if (holds(rows)) return rows;
    await pause(50);
  }
  fail(`${what} not seen within ${seconds} s; the screen's lit cells:\n${rows.join("\n")}`);
  return null;
}

// A port on 127.0.0.1 that stands as the browser's proxy: it notes the
// first line of every request (a CONNECT or a GET with the whole address)
// and closes the connection, so nothing gets any further.
async function refusingProxy() {
  const seen = [];
  const server = createServer((socket) => {
    socket.once("data", (data) => {
      seen.push(data.toString("latin1").split("\r\n")[0]);
      socket.destroy();
    });
    socket.on("error", () => {});
  });
  await new Promise((listening) => server.listen(0, "127.0.0.1", listening));
  return { server, seen };
}

// From the browser's net log: the addresses outside this site that it
// asked for (its own requests among them), and the TCP connections it made
// to anywhere but this machine.
function netLogRequests(netLog, origin) {
  const log = JSON.parse(netLog);
  const { URL_REQUEST_START_JOB: start, TCP_CONNECT_ATTEMPT: connect } = log.constants.logEventTypes;
  const asked = new Set();
  const reached = new Set();
  for (const { type, params } of log.events) {
    if (type === start && params?.url && !params.url.startsWith(origin + "/")) asked.add(params.url);
    if (type === connect && params?.address && !/^(127\.|\[::1\])/.test(params.address)) {
      reached.add(params.address);
    }
  }
  return { asked, reached };
}

async function processorShare(browser, seconds) {
  const before = browser.processorSeconds();
  const start = Date.now();
  await pause(seconds * 1000);
  return (browser.processorSeconds() - before) / ((Date.now() - start) / 1000);
}

async function setHidden(page, hidden) {
  await page.evaluate(`(() => {
    Object.defineProperty(document, "visibilityState", {
      configurable: true, get: () => ${hidden ? '"hidden"' : '"visible"'} });
    document.dispatchEvent(new Event("visibilitychange"));
  })()`);
}

rmSync(work, { recursive: true, force: true });
mkdirSync(work, { recursive: true });
const server = await serve(site, 0);
const origin = `http://127.0.0.1:${server.address().port}`;
const proxy = await refusingProxy();
const netLogPath = join(work, "net-log.json");
const root = process.getuid?.() === 0;
const browser = new Chromium(chromiumPath, [
  ...(root ? ["--no-sandbox"] : []),
  "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
  "--disable-component-update", "--disable-sync", "--disable-default-apps",
  "--disable-breakpad", "--no-default-browser-check", "--password-store=basic",
  "--use-mock-keychain", "--window-size=1280,720", "--no-service-autorun",
  "--disable-client-side-phishing-detection", "--disable-domain-reliability",
  "--disable-features=NetworkTimeServiceQuerying,OptimizationHints,OptimizationHintsFetching," +
    "OptimizationGuideModelDownloading,MediaRouter,DialMediaRouteProvider,Translate," +
    "CertificateTransparencyComponentUpdater,AutofillServerCommunication,SafeBrowsing",
  "--disable-extensions", "--disable-component-extensions-with-background-pages",
  // No name is looked up: the site and the proxy are addresses.
  "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
  `--user-data-dir=${join(work, "profile")}`,
  // Every request goes to the refusing proxy, this site's alone excepted.
  `--proxy-server=http://127.0.0.1:${proxy.server.address().port}`,
  `--proxy-bypass-list=<-loopback>;127.0.0.1:${server.address().port}`,
  `--log-net-log=${netLogPath}`,
]);
try {
  const page = await browser.newPage();
  await page.call("Page.enable");
  await page.call("Runtime.enable");
  await page.call("Network.enable");
  page.on("Network.requestWillBeSent", ({ request }) => {
    const local = [origin + "/", "data:", "blob:"].some((start) => request.url.startsWith(start));
    if (!local && request.url !== probeUrl) fail(`the page asked outside: ${request.url}`);
  });
  page.on("Network.responseReceived", ({ response }) => {
    if (response.status >= 400) fail(`${response.url} answered ${response.status}`);
  });
  page.on("Runtime.exceptionThrown", ({ exceptionDetails }) =>
    fail(`the page threw: ${exceptionDetails.exception?.description ?? exceptionDetails.text}`));
  const shot = async (name) => writeFileSync(join(work, `${name}.png`), await page.screenshot());
  const click = (selector) => page.click(selector);

  await page.goto(origin + "/");
  check(await page.waitFor("window.quorvelPage !== undefined", 30),
        "the emulator did not start within 30 s");
  const prompt = await waitFor(page, "the prompt after QUORVEL T1", 30, promptShown);
  await shot("1-prompt");
  check(await page.evaluate(`document.getElementById("status").textContent.endsWith("QUORVEL T1")`),
        "the status line does not say the PC runs QUORVEL T1");

  if (prompt) {
    await click("#blank-now");
    if (await waitFor(page, "the blank screen after Blank now", 10, blankShown)) {
      await shot("2-blank");
      const share = await processorShare(browser, 5);
      console.log(`processor time while blank: ${share.toFixed(2)} of one core`);
      check(share <= blankCoreGoal,
            `the page took ${share.toFixed(2)} of a core while blank (goal ${blankCoreGoal})`);

      // Hidden, the PC stops: the moving message stands still; shown, it moves on.
      await setHidden(page, true);
      await pause(500);
      const hiddenRows = await screenCells(page);
      await pause(3000);
      check((await screenCells(page)).join() === hiddenRows.join(),
            "the message moved while the page was hidden");
      await setHidden(page, false);
      await waitFor(page, "the message moving again once the page is shown", 5,
                    (rows) => blankShown(rows) && rows.join() !== hiddenRows.join());

      await page.evaluate(`window.quorvelPage.typeText(" ")`);
      const back = await waitFor(page, "the screen given back", 10, promptShown);
      await shot("3-back");
      if (back && withoutCursor(back).join("\n") !== withoutCursor(prompt).join("\n")) {
        fail(`the screen given back differs from the screen before the blank:\n${back.join("\n")}`);
      }
    }

    // The on-screen keys: Enter gives a fresh prompt, Alt-M opens the menu
    // on the top row, Esc closes it.
    const before = await screenCells(page);
    await click("#keys [data-key=enter]");
    const fresh = await waitFor(page, "a fresh prompt after the Enter key", 5,
                                (rows) => promptRows(rows) > promptRows(before));
    if (fresh) {
      await click("#keys [data-key=alt-m]");
      await waitFor(page, "the menu after the Alt-M key", 5, (rows) => rows[0] !== fresh[0]);
      await shot("4-menu");
      await click("#keys [data-key=esc]");
      await waitFor(page, "the top row back after the Esc key", 5, (rows) => rows[0] === fresh[0]);
    }

    // The mouse over the screen is handed to DOS's mouse as it moves.
    await page.evaluate(`(() => {
      const emulator = window.quorvelPage.emulator;
      const send = emulator.sendMouseMotion.bind(emulator);
      window.mouseMoves = 0;
      emulator.sendMouseMotion = (x, y) => { ++window.mouseMoves; send(x, y); };
    })()`);
    const box = await page.evaluate(`(() => { const b = document.getElementById("screen")
      .getBoundingClientRect(); return { x: b.x, y: b.y, width: b.width, height: b.height }; })()`);
    for (let step = 1; step <= 5; ++step) {
      await page.mouse("mouseMoved", box.x + box.width * step / 6, box.y + box.height / 2);
    }
    check(await page.waitFor("window.mouseMoves > 0", 3),
          "the mouse moved over the screen did not reach DOS");

    // Headless Chromium has no screen to go full on: what Full screen asks for is seen.
    await page.evaluate(`Element.prototype.requestFullscreen = function () {
      window.fullScreenAsked = this.id;
      return Promise.resolve();
    }`);
    await click("#full-screen");
    check(await page.waitFor(`window.fullScreenAsked === "screen"`, 3),
          "Full screen did not ask for the PC's screen full screen");
  }

  // The links, the favicon, and one dark background down to the window's bottom.
  const served = await page.evaluate(`Promise.all(
    ["a[href='QUORVEL.ZIP']", "a[href='README.TXT']", "link[rel=icon]", "a[href='LICENSE.TXT']",
     "a[href='GPL-2.0.txt']", "a[href='GPL-2.0-sources.txt']"].map(async (selector) => {
      const response = await fetch(document.querySelector(selector).href);
      return [response.status, new Uint8Array(await response.arrayBuffer()).slice(0, 2).join()];
    }))`);
  check(served[0][0] === 200 && served[0][1] === "80,75", "QUORVEL.ZIP is not served as a zip");
  check(served[1][0] === 200 && served[1][1] === "81,85", "README.TXT is not served");
  check(served[2][0] === 200, "the favicon is not served");
  check(served[3][0] === 200 && served[3][1] === "77,73", "LICENSE.TXT is not QUORVEL's MIT licence");
  check(served[4][0] === 200 && served[5][0] === 200, "the GPL's text or its sources' note is not served");
  await page.call("Emulation.setDeviceMetricsOverride",
                  { width: 1280, height: 2400, deviceScaleFactor: 1, mobile: false });
  const bottom = await page.evaluate(`(() => {
    for (let at = document.elementFromPoint(10, innerHeight - 2); at; at = at.parentElement) {
      const colour = getComputedStyle(at).backgroundColor.match(/[\\d.]+/g).map(Number);
      if (colour.length === 3 || colour[3] > 0) return colour[0] + colour[1] + colour[2];
    }
    return 765;
  })()`);
  check(bottom < 200, `the page's bottom is light (${bottom} of 765), not the page's dark`);
  await page.call("Emulation.clearDeviceMetricsOverride");

  // The screen takes the window's width, and at 390 px nothing sticks out;
  // there the page says what makes 80 columns readable. Every button is a
  // touch target of 44 by 44 px at least. At 1280×800 the download and the
  // licence are in the first screen.
  const layout = async (width, height = 844) => {
    await page.call("Emulation.setDeviceMetricsOverride",
                    { width, height, deviceScaleFactor: 1, mobile: width < 600 });
    await pause(300);
    return page.evaluate(`(() => {
      scrollTo(0, 0);
      const screen = document.getElementById("screen").getBoundingClientRect();
      const buttons = [...document.querySelectorAll("#keys button, #controls button, #commands button")];
      const keys = buttons.map((key) => key.getBoundingClientRect());
      const small = buttons.filter((button, at) => keys[at].width < 44 || keys[at].height < 44)
        .map((button, at) => button.textContent + " " + Math.round(keys[at].width) + "×" +
                             Math.round(keys[at].height));
      const hint = document.getElementById("narrow-hint").getBoundingClientRect();
      const home = document.getElementById("take-home");
      const homeBox = home.getBoundingClientRect();
      return { scroll: document.documentElement.scrollWidth, width: screen.width,
               height: screen.height, keysInside: keys.every((key) => key.right <= ${width}),
               small, hintShown: hint.height > 0 && hint.right <= ${width},
               homeBottom: homeBox.bottom, homeLinks: ["QUORVEL.ZIP", "LICENSE.TXT"].every(
                 (name) => home.querySelector("a[href='" + name + "']")) };
    })()`);
  };
  const narrow = await layout(390);
  await shot("5-narrow");
  const wide = await layout(1600);
  const laptop = await layout(1280, 800);
  await shot("6-1280x800");
  await page.call("Emulation.clearDeviceMetricsOverride");
  check(narrow.scroll <= 390 && narrow.keysInside, `at 390 px the page is ${narrow.scroll} px wide`);
  check(narrow.width >= 340 && Math.abs(narrow.height - narrow.width * 450 / 720) < 2,
        `at 390 px the screen is ${narrow.width}×${narrow.height}`);
  check(wide.width > 900, `at 1600 px the screen is only ${wide.width} px wide`);
  check(narrow.hintShown, "at 390 px the page does not say what makes the screen readable");
  check(!laptop.hintShown && !wide.hintShown, "at 1280 px and more the narrow screen's hint shows");
  for (const [at, sizes] of [["390 px", narrow], ["1280 px", laptop]]) {
    check(sizes.small.length === 0, `at ${at}, buttons under 44×44 px: ${sizes.small.join(", ")}`);
  }
  check(laptop.homeLinks && laptop.homeBottom <= 800,
        `at 1280×800 "Take it home" with the download and the licence ends at ${laptop.homeBottom} px`);

  // Restart: the page starts the PC afresh.
  await click("#restart");
  await pause(500);
  check(await page.waitFor("window.quorvelPage !== undefined", 30),
        "the emulator did not start again after Restart");
  await waitFor(page, "the prompt after Restart", 30, promptShown);

  // A request outside, which the proxy must refuse and the net log name.
  await page.evaluate(`fetch(${JSON.stringify(probeUrl)}).catch(() => {})`);
} finally {
  await browser.close();
  server.close();
  proxy.server.close();
}

// The browser's own requests go to the proxy, which refuses them; the test
// fails on a request that went anywhere else, and on the page's own.
const probeLine = `GET ${probeUrl} HTTP/1.1`;
check(proxy.seen.includes(probeLine), "the outside request made to test the proxy did not reach it");
const refused = proxy.seen.filter((line) => line !== probeLine);
console.log(`the browser's own requests, refused by the proxy: ${refused.length}`);
for (const line of refused) console.log(`  ${line.slice(0, 100)}`);
try {
  const { asked, reached } = netLogRequests(readFileSync(netLogPath, "utf8"), origin);
  check(asked.has(probeUrl), "the net log does not show the outside request made to test it");
  for (const address of reached) fail(`the browser connected outside, to ${address}`);
} catch (error) {
  fail(`the net log cannot be read: ${error.message}`);
}

console.log(`screenshots in ${work}`);
console.log(failures.length === 0 ? "the web page runs QUORVEL: passed" : "the web page: FAILED");
process.exit(failures.length === 0 ? 0 : 1);
