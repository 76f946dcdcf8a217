// Serves a built web page folder on 127.0.0.1, and nowhere else.
//
//   node serve.mjs FOLDER [PORT]      (PORT 8016 by default; 0 picks a free one)
import { open, stat } from "node:fs/promises";
import { createServer } from "node:http";
import { extname, join, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";

const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".mjs": "text/javascript",
  ".css": "text/css", ".wasm": "application/wasm", ".json": "application/json",
  ".png": "image/png", ".svg": "image/svg+xml", ".txt": "text/plain; charset=utf-8",
  ".TXT": "text/plain; charset=utf-8", ".ZIP": "application/zip",
  ".EXE": "application/octet-stream",
};

// The status for a file that cannot be opened or read: gone (a rebuild
// removed it) or not a file is 404, no read rights 403, anything else 500.
function statusOf(error) {
  if (["ENOENT", "ENOTDIR", "EISDIR", "ENAMETOOLONG"].includes(error.code)) return 404;
  if (["EACCES", "EPERM"].includes(error.code)) return 403;
  if (error.code === "ERR_INVALID_ARG_VALUE") return 400;  // a NUL in the address
  return 500;
}

// Answers one request from ROOT: the file is opened before anything is
// sent, so what fails there gets a status; a read that fails once the
// answer has started ends that connection alone.
async function answer(root, request, response) {
  let path;
  try {
    path = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
  } catch {
    response.writeHead(400).end();  // a malformed address ends this request only
    return;
  }
  let file = join(root, path);
  if (file !== root && !file.startsWith(root.endsWith(sep) ? root : root + sep)) {
    response.writeHead(403).end();
    return;
  }
  let handle;
  try {
    if ((await stat(file)).isDirectory()) file = join(file, "index.html");
    handle = await open(file, "r");
    const info = await handle.stat();
    if (!info.isFile()) throw Object.assign(new Error("not a file"), { code: "EISDIR" });
    response.writeHead(200, {
      "Content-Type": types[extname(file)] || "application/octet-stream",
      "Content-Length": info.size,
    });
  } catch (error) {
    await handle?.close();
    if (!response.headersSent) response.writeHead(statusOf(error)).end();
    return;
  }
  const stream = handle.createReadStream();  // closes the handle when done or failed
  stream.on("error", () => response.destroy());
  response.on("error", () => stream.destroy());
  stream.pipe(response);
}

// Starts serving FOLDER, however it is written (relative, with a trailing
// slash); resolves to the server once it listens, and rejects when it
// cannot (a port in use, say).
export function serve(folder, port = 8016) {
  const root = resolve(folder);
  const server = createServer((request, response) => {
    answer(root, request, response).catch(() => response.destroy());
  });
  return new Promise((listening, failed) => {
    server.once("error", failed);
    server.listen(port, "127.0.0.1", () => {
      server.off("error", failed);
      listening(server);
    });
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [folder, port] = process.argv.slice(2);
  if (!folder) {
    console.error("usage: node serve.mjs FOLDER [PORT]");
    process.exit(2);
  }
  const wanted = port === undefined ? 8016 : Number(port);
  let server;
  try {
    server = await serve(folder, wanted);
  } catch (error) {
    const reason = error.code === "EADDRINUSE" ? `port ${wanted} is in use; give another, or 0 for any free one`
                 : error.message;
    console.error(`serve.mjs: cannot serve on 127.0.0.1:${wanted}: ${reason}`);
    process.exit(1);
  }
  console.log(`QUORVEL's web page: http://127.0.0.1:${server.address().port}/`);
}
