// Serves a built web page folder on 127.0.0.1, and nowhere else.
//
//   node serve.mjs FOLDER [PORT]      (PORT 8016 by default; 0 picks a free one)
import { createReadStream, statSync } from "node:fs";
import { createServer } from "node:http";
import { extname, join, normalize, sep } from "node:path";
import { fileURLToPath } from "node:url";

const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".mjs": "text/javascript",
  ".css": "text/css", ".wasm": "application/wasm", ".json": "application/json",
  ".png": "image/png", ".EXE": "application/octet-stream",
};

// Starts serving FOLDER; resolves to the server once it listens, and rejects
// when it cannot (a port in use, say).
export function serve(folder, port = 8016) {
  const root = normalize(folder);
  const server = createServer((request, response) => {
    let path;
    try {
      path = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
    } catch {
      response.writeHead(400).end();  // a malformed address ends this request only
      return;
    }
    let file = normalize(join(root, path));
    if (file !== root && !file.startsWith(root + sep)) {
      response.writeHead(403).end();
      return;
    }
    try {
      if (statSync(file).isDirectory()) file = join(file, "index.html");
      const size = statSync(file).size;
      response.writeHead(200, {
        "Content-Type": types[extname(file)] || "application/octet-stream",
        "Content-Length": size,
      });
      createReadStream(file).pipe(response);
    } catch {
      response.writeHead(404).end();
    }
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
