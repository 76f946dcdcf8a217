// The web page in headless Chromium: it boots to the DOS prompt after
// QUORVEL T., the screen blanks, a key brings it back; every request stays
// on 127.0.0.1, and a screenshot of each step is kept in the work folder.
//
//   node page_test.mjs SITE NODE_MODULES WORK CHROMIUM
import { mkdirSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const [site, modules, work, chromiumPath] = process.argv.slice(2);
const here = fileURLToPath(new URL(".", import.meta.url));
const { serve } = await import(pathToFileURL(resolve(here, "../../web/serve.mjs")).href);
const { chromium } = createRequire(join(resolve(modules), "playwright-core", "package.json"))(
  "playwright-core");

const failures = [];
const fail = (what) => {
  failures.push(what);
  console.log(`FAILED: ${what}`);
};

// A row of text as cells that show something ('#') or nothing ('.').
const cellsOf = (text) => text.padEnd(80).replace(/[^ ]/g, "#").replace(/ /g, ".");
const noticeRow = cellsOf("\u2551  QUORVEL 2.0 is now resident: your screen is guarded.  \u2551");
const promptRow = cellsOf("C:\\>");

// The emulated screen as 25 rows of lit cells, from the emulator's own frame.
async function screenCells(page) {
  return page.evaluate(async () => {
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
  });
}

// The prompt's row below the notice, the cursor's cell after it left out.
function promptShown(rows) {
  const notice = rows.indexOf(noticeRow);
  return notice >= 0 && rows.slice(notice + 1).some((row) =>
    row.slice(0, 4) + "." + row.slice(5) === promptRow);
}
const litCells = (rows) => rows.join("").split("#").length - 1;
const blankShown = (rows) => !rows.includes(noticeRow) && litCells(rows) <= 24;

async function waitFor(page, what, seconds, holds) {
  const until = Date.now() + seconds * 1000;
  let rows = [];
  while (Date.now() < until) {
    rows = await screenCells(page);
    if (holds(rows)) return rows;
    await page.waitForTimeout(50);
  }
  fail(`${what} not seen within ${seconds} s; the screen's lit cells:\n${rows.join("\n")}`);
  return null;
}

rmSync(work, { recursive: true, force: true });
mkdirSync(work, { recursive: true });
const server = await serve(site, 0);
const origin = `http://127.0.0.1:${server.address().port}`;
const root = process.getuid?.() === 0;
const browser = await chromium.launch({
  executablePath: chromiumPath,
  headless: true,
  chromiumSandbox: !root,
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync"],
});
try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  // Anything not on this server fails the test and is refused.
  const local = (url) => [origin + "/", "data:", "blob:"].some((start) => url.startsWith(start));
  context.on("request", (request) => {
    if (!local(request.url())) fail(`a request outside 127.0.0.1: ${request.url()}`);
  });
  await context.route("**/*", (route) =>
    local(route.request().url()) ? route.continue() : route.abort());
  context.on("response", (response) => {
    if (response.status() >= 400) fail(`${response.url()} answered ${response.status()}`);
  });
  const page = await context.newPage();
  page.on("pageerror", (error) => fail(`the page threw: ${error.message}`));
  const shot = (name) => page.screenshot({ path: join(work, `${name}.png`) });

  await page.goto(origin + "/");
  await page.waitForFunction(() => window.quorvelPage !== undefined, null, { timeout: 30000 })
    .catch(() => fail("the emulator did not start within 30 s"));
  const prompt = await waitFor(page, "the prompt after QUORVEL T.", 20, promptShown);
  await shot("1-prompt");
  if (prompt && (await waitFor(page, "the blank screen", 10, blankShown))) {
    await shot("2-blank");
    await page.evaluate(() => window.quorvelPage.typeText(" "));
    const back = await waitFor(page, "the screen given back", 10, promptShown);
    await shot("3-back");
    if (back && back.slice(0, 20).join("\n") !== prompt.slice(0, 20).join("\n")) {
      fail("the screen given back differs from the screen before the blank");
    }
  }
  await context.close();
} finally {
  await browser.close();
  server.close();
}
console.log(`screenshots in ${work}`);
console.log(failures.length === 0 ? "the web page runs QUORVEL: passed" : "the web page: FAILED");
process.exit(failures.length === 0 ? 0 : 1);
