// Headless Chromium driven over its DevTools protocol on a pipe (file
// descriptors 3 and 4, one JSON message per NUL-ended chunk), with nothing
// but Node's own modules: the page's test runs with any Node from 18 on.
import { spawn } from "node:child_process";
import { readFileSync, readdirSync } from "node:fs";

export class Chromium {
  // Starts Chromium at PATH with ARGS (besides the pipe and headless ones).
  constructor(path, args) {
    this.process = spawn(path, ["--headless", "--remote-debugging-pipe", ...args, "about:blank"], {
      stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"],
    });
    this.stderr = "";
    this.process.stderr.on("data", (data) => {
      this.stderr = (this.stderr + data).slice(-4000);
    });
    this.nextId = 1;
    this.waiting = new Map();
    this.listeners = [];
    this.exited = new Promise((done) => this.process.on("exit", done));
    let pending = "";
    this.process.stdio[4].on("data", (data) => {
      pending += data;
      let end;
      while ((end = pending.indexOf("\0")) >= 0) {
        this.receive(JSON.parse(pending.slice(0, end)));
        pending = pending.slice(end + 1);
      }
    });
    this.exited.then(() => {
      for (const { refused } of this.waiting.values()) {
        refused(new Error(`Chromium ended; it said:\n${this.stderr}`));
      }
    });
  }

  receive(message) {
    if (message.id !== undefined) {
      const call = this.waiting.get(message.id);
      this.waiting.delete(message.id);
      if (message.error) call.refused(new Error(`${call.method}: ${message.error.message}`));
      else call.done(message.result);
      return;
    }
    for (const listener of this.listeners) {
      if (listener.method === message.method && listener.session === message.sessionId) {
        listener.handle(message.params);
      }
    }
  }

  // Calls METHOD, in SESSION (a page's) or of the browser itself.
  call(method, params = {}, session = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (session) message.sessionId = session;
    this.process.stdio[3].write(JSON.stringify(message) + "\0");
    return new Promise((done, refused) => this.waiting.set(id, { method, done, refused }));
  }

  on(method, session, handle) {
    this.listeners.push({ method, session, handle });
  }

  // Opens a tab and answers a Page for it.
  async newPage() {
    const { targetId } = await this.call("Target.createTarget", { url: "about:blank" });
    const { sessionId } = await this.call("Target.attachToTarget", { targetId, flatten: true });
    return new Page(this, sessionId);
  }

  // The processor time Chromium and every process it started have used so
  // far, in seconds (Linux's /proc).
  processorSeconds() {
    const ticksPerSecond = 100; // USER_HZ, the same on every Linux
    const parents = new Map();
    const used = new Map();
    for (const name of readdirSync("/proc")) {
      if (!/^\d+$/.test(name)) continue;
      let stat;
      try {
        stat = readFileSync(`/proc/${name}/stat`, "latin1");
      } catch {
        continue; // ended meanwhile
      }
      // The fields after the command's name, which may hold blanks itself.
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      parents.set(Number(name), Number(fields[1]));
      used.set(Number(name), Number(fields[11]) + Number(fields[12]));
    }
    let total = 0;
    for (const [pid, ticks] of used) {
      for (let at = pid; at > 1; at = parents.get(at) ?? 0) {
        if (at === this.process.pid) {
          total += ticks;
          break;
        }
      }
    }
    return total / ticksPerSecond;
  }

  async close() {
    this.call("Browser.close").catch(() => {});
    const timer = setTimeout(() => this.process.kill("SIGKILL"), 5000);
    await this.exited;
    clearTimeout(timer);
  }
}

export class Page {
  constructor(browser, session) {
    this.browser = browser;
    this.session = session;
  }

  call(method, params) {
    return this.browser.call(method, params, this.session);
  }

  on(method, handle) {
    this.browser.on(method, this.session, handle);
  }

  // The value of EXPRESSION in the page, awaited when it is a promise.
  async evaluate(expression) {
    const { result, exceptionDetails } = await this.call("Runtime.evaluate", {
      expression, awaitPromise: true, returnByValue: true, userGesture: true,
    });
    if (exceptionDetails) {
      throw new Error(`${expression}: ${exceptionDetails.exception?.description ?? exceptionDetails.text}`);
    }
    return result.value;
  }

  // Loads URL and waits for its load event.
  async goto(url) {
    const loaded = new Promise((done) => this.on("Page.loadEventFired", done));
    const { errorText } = await this.call("Page.navigate", { url });
    if (errorText) throw new Error(`${url}: ${errorText}`);
    await loaded;
  }

  // Waits until EXPRESSION is true in the page; false after SECONDS.
  async waitFor(expression, seconds) {
    const until = Date.now() + seconds * 1000;
    while (Date.now() < until) {
      if (await this.evaluate(expression)) return true;
      await pause(100);
    }
    return false;
  }

  // A real click (a user gesture) at the middle of the element SELECTOR.
  async click(selector) {
    const box = await this.evaluate(`(() => {
      const element = document.querySelector(${JSON.stringify(selector)});
      element.scrollIntoView({ block: "nearest" });  // as a user scrolls to it
      const box = element.getBoundingClientRect();
      return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
    })()`);
    await this.mouse("mousePressed", box.x, box.y, 1);
    await this.mouse("mouseReleased", box.x, box.y, 1);
  }

  mouse(type, x, y, clickCount = 0) {
    return this.call("Input.dispatchMouseEvent", {
      type, x, y, button: clickCount ? "left" : "none", clickCount,
    });
  }

  async screenshot() {
    const { data } = await this.call("Page.captureScreenshot", { format: "png" });
    return Buffer.from(data, "base64");
  }
}

export const pause = (ms) => new Promise((done) => setTimeout(done, ms));
