// The GPL-2.0 packages the built page serves, against package-lock.json: the
// files served say they are the locked version, and the page's footer and
// GPL-2.0-sources.txt, beside the licence, give the source at that version
// (the repository at its tag) and the registry's tarball of it. Skips (77)
// where the page is not built.
//
//   node sources_test.mjs SITE PACKAGE_LOCK
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";

const [site, lockPath] = process.argv.slice(2);
if (!existsSync(join(site, "index.html"))) {
  console.log("skipped: the web page is not built (node, npm and its npm packages at configure time)");
  process.exit(77);
}
const lock = JSON.parse(readFileSync(lockPath, "utf8"));
const read = (name) => readFileSync(join(site, name), "utf8");
const page = read("index.html").replace(/\s+/g, " ");
const sources = read("GPL-2.0-sources.txt");

let failures = 0;
const check = (ok, what) => {
  console.log(`${ok ? "ok" : "FAILED"}: ${what}`);
  if (!ok) failures += 1;
};

// Each package: where its source is, and how its shipped code names its version.
const packages = [
  { name: "js-dos", repository: "https://github.com/caiiiycuk/js-dos", file: "js-dos/js-dos.js",
    says: (version) => `getVersion:()=>["${version}"` },
  { name: "emulators", repository: "https://github.com/caiiiycuk/emulators",
    file: "emulators/emulators.js", says: (version) => `Build={version:"${version} ` },
];
check(page.includes('href="GPL-2.0.txt"') && page.includes('href="GPL-2.0-sources.txt"'),
      "the footer links the licence and, beside it, where the sources are");
for (const { name, repository, file, says } of packages) {
  const locked = lock.packages[`node_modules/${name}`];
  check(locked?.license === "GPL-2.0", `${name} is locked, under GPL-2.0`);
  if (!locked) continue;
  const version = locked.version;
  const source = `${repository}/tree/v${version}`;
  const tarball = `https://registry.npmjs.org/${name}/-/${name}-${version}.tgz`;
  check(read(file).includes(says(version)), `the ${file} served is ${name} ${version}`);
  check(page.includes(`<a id="${name}-source" href="${source}">${name} ${version}</a>`),
        `the footer links ${name}'s source at ${version}: ${source}`);
  check(page.includes(`<code>${name}</code> ${version}`), `the footer names ${name} ${version}`);
  check(sources.includes(`${name} ${version}\n  source:  ${source}\n  package: ${tarball}\n`),
        `GPL-2.0-sources.txt gives ${name} ${version}'s source and tarball`);
}
const versions = [...page.matchAll(/\b(js-dos|emulators)(?:<\/code>)? (\d+\.\d+\.\d+)/g)];
check(versions.length > 0 && versions.every(([, name, version]) =>
        lock.packages[`node_modules/${name}`]?.version === version),
      `every version the page names is the locked one: ${versions.map(([text]) => text).join(", ")}`);
process.exit(failures === 0 ? 0 : 1);
