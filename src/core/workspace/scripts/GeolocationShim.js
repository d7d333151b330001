// Geolocation for Workspace pages: run at document start in every frame of
// the page's own world, after the page bridge's script. It replaces
// getCurrentPosition, watchPosition and clearWatch with calls over the
// "ostrelLocation" handler, and keeps the time-outs, the polls of watches and
// the hiding and showing of the page. Everything it keeps is private to this
// closure.
(function () {
  'use strict';
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.ostrelLocation;
  if (!handler || typeof handler.postMessage !== 'function' || typeof Geolocation !== 'function'
      || !Geolocation.prototype) return;
  const post = handler.postMessage.bind(handler);
  const setTimer = window.setTimeout.bind(window);
  const clearTimer = window.clearTimeout.bind(window);
  const numbers = new Uint32Array(4);
  crypto.getRandomValues(numbers);
  const documentId = Array.from(numbers, function (n) { return n.toString(16); }).join('-');
  const LONGEST = 2147483647;
  const UNSIGNED_LONG = 4294967295;
  const messages = { 1: 'User denied Geolocation', 2: 'Position unavailable', 3: 'Timeout expired' };
  const active = new Map();
  const singles = new Set();
  let lastRequest = 0;
  const watches = new Map();
  let lastWatch = 0;
  let interrupted = [];

  const send = function (body) { return Promise.resolve(post(body)); };
  const quiet = function (body) {
    try { send(body).then(undefined, function () {}); } catch (e) { /* nothing to tell */ }
  };

  // One timer waits at most LONGEST ms; longer delays run as a chain.
  const later = function (delay, run) {
    let timer = null;
    let left = delay;
    const tick = function () {
      if (left > LONGEST) {
        left -= LONGEST;
        timer = setTimer(tick, LONGEST);
        return;
      }
      const wait = left;
      left = 0;
      timer = setTimer(function () { timer = null; run(); }, wait);
    };
    tick();
    return function () { if (timer !== null) { clearTimer(timer); timer = null; } };
  };

  const hidden = function (object, name, value) {
    Object.defineProperty(object, name, { value: value, writable: true, configurable: true, enumerable: false });
  };
  const makeError = function (code) {
    return { code: code, message: messages[code], PERMISSION_DENIED: 1, POSITION_UNAVAILABLE: 2, TIMEOUT: 3 };
  };
  const makePosition = function (from) {
    const fields = ['latitude', 'longitude', 'accuracy', 'altitude', 'altitudeAccuracy', 'heading', 'speed'];
    const coords = {};
    fields.forEach(function (name) { coords[name] = from[name]; });
    const copy = function () {
      const out = {};
      fields.forEach(function (name) { out[name] = coords[name]; });
      return out;
    };
    hidden(coords, 'toJSON', copy);
    const position = { coords: coords, timestamp: from.timestamp };
    hidden(position, 'toJSON', function () { return { coords: copy(), timestamp: position.timestamp }; });
    return position;
  };

  const call = function (callback, value) {
    if (typeof callback !== 'function') return;
    try {
      callback(value);
    } catch (e) {
      if (typeof self.reportError === 'function') self.reportError(e);
      else console.error(e);
    }
  };

  const clamp = function (value, fallback) {
    if (value === undefined) return fallback;
    const number = +value; // a BigInt throws, as the standard's conversion does
    if (number !== number) return 0;
    return Math.min(UNSIGNED_LONG, Math.max(0, Math.round(number)));
  };
  const check = function (success, error, options) {
    if (typeof success !== 'function') throw new TypeError('The success callback must be a function.');
    if (error !== undefined && error !== null && typeof error !== 'function')
      throw new TypeError('The error callback must be a function.');
    if (options !== undefined && options !== null && typeof options !== 'object' && typeof options !== 'function')
      throw new TypeError('The options must be an object.');
    const given = options === undefined || options === null ? {} : options;
    const highAccuracy = !!given.enableHighAccuracy;
    const maximumAge = clamp(given.maximumAge, 0);
    const timeout = clamp(given.timeout, UNSIGNED_LONG);
    return { highAccuracy: highAccuracy, maximumAge: maximumAge, timeout: timeout };
  };

  // One position; `done(ok, value)` runs at most once. Gives the request's cancel.
  const locate = function (options, done) {
    const number = ++lastRequest;
    let over = false;
    let stopTimer = null;
    const end = function () {
      over = true;
      if (stopTimer) { stopTimer(); stopTimer = null; }
      active.delete(number);
    };
    const finish = function (ok, value) {
      if (over) return;
      end();
      done(ok, value);
    };
    const cancel = function () {
      if (over) return;
      end();
      quiet({ op: 'cancel', document: documentId, id: number });
    };
    const unavailable = function () { finish(false, makeError(2)); };
    active.set(number, cancel);
    let started;
    try {
      started = send({ op: 'start', document: documentId, id: number, highAccuracy: options.highAccuracy,
                       maximumAge: options.maximumAge });
    } catch (e) {
      unavailable();
      return cancel;
    }
    started.then(function (reply) {
      const state = reply !== null && typeof reply === 'object' ? reply.state : undefined;
      if (over) {
        // Cancelled while it started: the app still holds it.
        if (state === 'acquiring') quiet({ op: 'cancel', document: documentId, id: number });
        return undefined;
      }
      if (state === 'position') { finish(true, makePosition(reply.position)); return undefined; }
      if (state === 'denied') { finish(false, makeError(1)); return undefined; }
      if (state !== 'acquiring') { unavailable(); return undefined; }
      const timeUp = function () {
        if (over) return;
        end();
        quiet({ op: 'cancel', document: documentId, id: number });
        done(false, makeError(3));
      };
      if (options.timeout === 0) { timeUp(); return undefined; }
      if (options.timeout < UNSIGNED_LONG) stopTimer = later(options.timeout, timeUp);
      return send({ op: 'wait', document: documentId, id: number }).then(function (answer) {
        if (answer === null || answer === undefined) return;
        if (answer.state === 'cancelled') return;
        if (answer.code) { finish(false, makeError(answer.code)); return; }
        finish(true, makePosition(answer));
      });
    }).then(undefined, unavailable);
    return cancel;
  };

  const pause = function (watch) {
    if (watch.stop) { watch.stop(); watch.stop = null; }
    if (watch.cancel) { watch.cancel(); watch.cancel = null; }
  };
  const step = function (id) {
    const watch = watches.get(id);
    if (!watch) return;
    watch.stop = null;
    let settled = false;
    const cancel = locate(watch.options, function (ok, value) {
      settled = true;
      if (watches.get(id) !== watch) return;
      watch.cancel = null;
      if (ok) {
        const key = [value.coords.latitude, value.coords.longitude, value.coords.accuracy].map(String).join(',');
        if (key !== watch.last) {
          watch.last = key;
          call(watch.success, value);
        }
      } else {
        call(watch.error, value);
        if (value.code === 1) {
          // A refused permission ends the watch.
          watches.delete(id);
          return;
        }
      }
      if (watches.get(id) === watch && !watch.paused)
        watch.stop = later(5000, function () { step(id); });
    });
    if (!settled) watch.cancel = cancel;
  };

  const install = function (name, operation) { hidden(Geolocation.prototype, name, operation); };
  install('getCurrentPosition', function getCurrentPosition(success, error, options) {
    const checked = check(success, error, options);
    const record = {};
    record.fail = function () {
      singles.delete(record);
      call(error, makeError(2));
    };
    singles.add(record);
    locate(checked, function (ok, value) {
      singles.delete(record);
      call(ok ? success : error, value);
    });
  });
  install('watchPosition', function watchPosition(success, error, options) {
    const checked = check(success, error, options);
    const id = ++lastWatch;
    watches.set(id, { success: success, error: error, options: checked, last: '', stop: null, cancel: null,
                      paused: false });
    step(id);
    return id;
  });
  install('clearWatch', function clearWatch(id) {
    const number = Number(id);
    const watch = watches.get(number);
    if (!watch) return;
    watches.delete(number);
    pause(watch);
  });

  window.addEventListener('pagehide', function () {
    singles.forEach(function (record) { interrupted.push(record); });
    singles.clear();
    Array.from(active.values()).forEach(function (cancel) { cancel(); });
    watches.forEach(function (watch) { watch.paused = true; pause(watch); });
    quiet({ op: 'drop', document: documentId });
  });
  window.addEventListener('pageshow', function (event) {
    if (!event.persisted) return;
    const failing = interrupted;
    interrupted = [];
    failing.forEach(function (record) { record.fail(); });
    watches.forEach(function (watch, id) { watch.paused = false; step(id); });
  });
})();
