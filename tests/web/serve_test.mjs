// serve.mjs as a user meets it: a port in use gives a message and exit code
// 1, not a stack trace; a malformed address is refused and the server goes on.
//
//   node serve_test.mjs SERVE_MJS
import { spawnSync } from "node:child_process";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

const servePath = process.argv[2];
const { serve } = await import(pathToFileURL(servePath).href);
const folder = mkdtempSync(join(tmpdir(), "quorvel-serve-"));
writeFileSync(join(folder, "index.html"), "page");

let failures = 0;
const check = (ok, what) => {
  console.log(`${ok ? "ok" : "FAILED"}: ${what}`);
  if (!ok) failures += 1;
};

const server = await serve(folder, 0);
const port = server.address().port;
const base = `http://127.0.0.1:${port}`;

const malformed = await fetch(`${base}/%E0%A4%A`);
check(malformed.status === 400, `a malformed address gets 400 (got ${malformed.status})`);
const page = await fetch(`${base}/`);
check(page.status === 200 && (await page.text()) === "page", "the server still serves after it");

const busy = spawnSync(process.execPath, [servePath, folder, String(port)], { encoding: "utf8", timeout: 10000 });
check(busy.status === 1, `a port in use ends with exit code 1 (got ${busy.status})`);
check(busy.stderr.includes(`port ${port} is in use`), `it says so: ${JSON.stringify(busy.stderr.trim())}`);
check(!busy.stderr.includes("    at "), "without a stack trace");

server.close();
process.exit(failures === 0 ? 0 : 1);
