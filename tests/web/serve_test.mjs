// serve.mjs as a user meets it, started as `node serve.mjs FOLDER/ 0` (the
// trailing slash Tab completion writes): every file of the folder is served,
// addresses outside it are refused, a file that cannot be read gets a status
// and the server goes on serving; a port in use gives a message and exit
// code 1, not a stack trace. Run as root, the server runs as nobody, so that
// a file without read rights is one for it.
//
//   node serve_test.mjs SERVE_MJS
import { spawn, spawnSync } from "node:child_process";
import { chmodSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const servePath = process.argv[2];
const top = mkdtempSync(join(tmpdir(), "quorvel-serve-"));
const folder = join(top, "site");
const files = {
  "index.html": "page", "page.js": "script", "emulators/wdosbox.wasm": "wasm",
  "sub/index.html": "sub page", "gone.js": "removed by a rebuild", "locked.js": "no read rights",
};
for (const [name, text] of Object.entries(files)) {
  mkdirSync(join(folder, name, ".."), { recursive: true });
  writeFileSync(join(folder, name), text);
}
mkdirSync(join(folder, "trap", "index.html"), { recursive: true });  // a folder named like a file
mkdirSync(join(folder, "odd.js"));
writeFileSync(join(top, "site-secret.txt"), "secret");  // beside the folder, its name a prefix
writeFileSync(join(top, "secret.txt"), "secret");
chmodSync(top, 0o755);
chmodSync(join(folder, "locked.js"), 0);

let failures = 0;
const check = (ok, what) => {
  console.log(`${ok ? "ok" : "FAILED"}: ${what}`);
  if (!ok) failures += 1;
};

const root = process.getuid?.() === 0;
const asUser = root ? { uid: 65534, gid: 65534 } : {};
const server = spawn(process.execPath, [servePath, folder + "/", "0"],
                     { ...asUser, stdio: ["ignore", "pipe", "inherit"] });
let ended = null;
server.on("exit", (code, signal) => { ended = signal ?? code; });
const port = await new Promise((found, failed) => {
  let said = "";
  server.stdout.on("data", (data) => {
    said += data;
    const match = said.match(/127\.0\.0\.1:(\d+)\//);
    if (match) found(Number(match[1]));
  });
  server.on("exit", () => failed(new Error(`serve.mjs ended before it served: ${said}`)));
});
const base = `http://127.0.0.1:${port}`;

// A raw request, so that the path reaches the server as written (fetch would
// tidy away the dot segments).
async function get(path) {
  const { request } = await import("node:http");
  return new Promise((done) => {
    const asked = request({ host: "127.0.0.1", port, path, method: "GET" }, (response) => {
      let body = "";
      response.setEncoding("latin1");
      response.on("data", (data) => { body += data; });
      response.on("end", () => done({ status: response.statusCode, body }));
      response.on("error", () => done({ status: response.statusCode, body: null }));
    });
    asked.on("error", (error) => done({ status: error.code, body: null }));
    asked.end();
  });
}

rmSync(join(folder, "gone.js"));  // after the server started, as a rebuild does
const cases = [
  // [what, path, status or "refused" (403, or 404 where the address's own
  // dot segments already kept it inside), body]
  ["the page at /", "/", 200, "page"],
  ["a file at the top", "/page.js", 200, "script"],
  ["a file in a folder", "/emulators/wdosbox.wasm", 200, "wasm"],
  ["a folder's page", "/sub/", 200, "sub page"],
  ["a folder's page without the slash", "/sub", 200, "sub page"],
  ["a missing file", "/nothing.js", 404],
  ["a file a rebuild removed", "/gone.js", 404],
  ["a folder named like a file, as the folder's page", "/trap/", 404],
  ["a folder named like a file", "/trap/index.html", 404],
  ["a folder with a file's name and no page", "/odd.js", 404],
  ["a file without read rights", "/locked.js", 403],
  ["a malformed address", "/%E0%A4%A", 400],
  ["a NUL in the address", "/page.js%00.html", 400],
  ["a dot-dot out of the folder", "/../secret.txt", "refused"],
  ["an encoded dot-dot", "/%2e%2e/secret.txt", "refused"],
  ["an encoded slash after a dot-dot", "/..%2fsecret.txt", "refused"],
  ["a dot-dot out of a folder within", "/sub/../../secret.txt", "refused"],
  ["a sibling whose name starts as the folder's", "/../site-secret.txt", "refused"],
  ["an encoded dot-dot to the sibling", "/%2E%2E%2Fsite-secret.txt", "refused"],
  ["a backslash dot-dot", "/..%5csecret.txt", "refused"],
];
for (const [what, path, status, body] of cases) {
  const got = await get(path);
  const statusHolds = status === "refused" ? [403, 404].includes(got.status) && got.body !== "secret"
                                           : got.status === status;
  check(statusHolds && (body === undefined || got.body === body),
        `${what} (${path}): ${status} expected, got ${got.status}` +
        (body === undefined ? "" : ` ${JSON.stringify(got.body)}`));
}
const still = await get("/");
check(still.status === 200 && ended === null, "the server still serves after every case");

const busy = spawnSync(process.execPath, [servePath, folder, String(port)], { encoding: "utf8", timeout: 10000 });
check(busy.status === 1, `a port in use ends with exit code 1 (got ${busy.status})`);
check(busy.stderr.includes(`port ${port} is in use`), `it says so: ${JSON.stringify(busy.stderr.trim())}`);
check(!busy.stderr.includes("    at "), "without a stack trace");

server.kill();
rmSync(top, { recursive: true, force: true });
process.exit(failures === 0 ? 0 : 1);
