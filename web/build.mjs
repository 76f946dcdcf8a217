// Builds the web page into one folder that serves everything it needs: the
// page, QUORVEL.EXE as the build made it, QUORVEL.ZIP and its README.TXT
// (in UTF-8) for the page's links, js-dos and the DOSBox emulator from the
// npm packages installed beside package-lock.json.
//
//   node build.mjs QUORVEL.EXE QUORVEL.ZIP README.TXT NODE_MODULES OUT
import { copyFileSync, mkdirSync, readdirSync, rmSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const [exe, zip, readme, modules, out] = process.argv.slice(2);
if (!exe || !zip || !readme || !modules || !out) {
  console.error("usage: node build.mjs QUORVEL.EXE QUORVEL.ZIP README.TXT NODE_MODULES OUT");
  process.exit(2);
}
const page = join(dirname(fileURLToPath(import.meta.url)), "page");

rmSync(out, { recursive: true, force: true });
mkdirSync(join(out, "js-dos"), { recursive: true });
mkdirSync(join(out, "emulators"), { recursive: true });
for (const name of readdirSync(page)) {
  copyFileSync(join(page, name), join(out, name));
}
copyFileSync(exe, join(out, "QUORVEL.EXE"));
copyFileSync(zip, join(out, "QUORVEL.ZIP"));
copyFileSync(readme, join(out, "README.TXT"));
for (const name of ["js-dos.js", "js-dos.css"]) {
  copyFileSync(join(modules, "js-dos", "dist", name), join(out, "js-dos", name));
}
// The DOSBox backend and the zip library it unpacks with; DOSBox-X stays out.
for (const name of ["emulators.js", "wdosbox.js", "wdosbox.wasm", "wlibzip.js", "wlibzip.wasm"]) {
  copyFileSync(join(modules, "emulators", "dist", name), join(out, "emulators", name));
}
// The GPL-2.0 text that both packages are under (js-dos ships none of its own).
copyFileSync(join(modules, "emulators", "LICENSE"), join(out, "GPL-2.0.txt"));
console.log(`web page built into ${out}`);
