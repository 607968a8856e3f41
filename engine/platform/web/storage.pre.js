// The browser build's persistent data folder: /persist, kept in IndexedDB through emscripten's
// IDBFS. It is filled from IndexedDB before main runs (the game reads its preferences at
// start), and Module.tdStorage.flush() copies the folder's changes back, as
// engine/platform/persistent_storage.h describes.
//
// IDBFS writes a whole copy in one transaction, so a copy is stored whole or not at all. A
// transaction reports itself complete once the browser has the data, which by default
// ("relaxed") may be before it is on disk: the game's database asks for "strict" durability,
// so a save reported done survives the tab, the browser and the machine going down.
Module.tdStorage = (function () {
  var mount = '/persist';
  var state = { inFlight: false, again: false, dirty: false, lastError: '', waiting: [] };

  function strictDurability() {
    var getDB = IDBFS.getDB;
    IDBFS.getDB = function (name, callback) {
      getDB(name, function (err, db) {
        if (db && !db.tdStrict) {
          var open = db.transaction.bind(db);
          db.transaction = function (stores, mode, options) {
            if (mode === 'readwrite' && !options) options = { durability: 'strict' };
            return options ? open(stores, mode, options) : open(stores, mode);
          };
          db.tdStrict = true;
        }
        callback(err, db);
      });
    };
  }

  // Answers the waiting promises once no copy runs or is due: true when the last one worked.
  function settle() {
    if (state.inFlight || state.again) return;
    var waiting = state.waiting;
    state.waiting = [];
    waiting.forEach(function (resolve) { resolve(state.lastError === ''); });
  }

  function copy() {
    state.inFlight = true;
    state.again = false;
    state.dirty = false;
    FS.syncfs(false, function (err) {
      state.inFlight = false;
      if (err) {
        state.lastError = 'cannot store the game\'s files in IndexedDB: ' + (err.message || err);
        state.dirty = true;  // still to be stored: the next flush tries again
        console.warn('towndefuse: ' + state.lastError);
      } else {
        state.lastError = '';
      }
      if (state.again) copy();
      else settle();
    });
  }

  var api = {
    mount: mount,
    available: false,
    get lastError() { return state.lastError; },
    flush: function () {
      if (!api.available) return;
      if (state.inFlight) state.again = true;
      else copy();
    },
    stored: function () { return !api.available || (!state.inFlight && !state.again && !state.dirty); },
    // A promise of the copies asked for so far: true once they are on disk, false if one failed.
    whenStored: function () {
      return new Promise(function (resolve) {
        state.waiting.push(resolve);
        settle();
      });
    },
  };

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    ENV.XDG_DATA_HOME = mount;
    FS.mkdir(mount);
    if (typeof indexedDB === 'undefined') {
      state.lastError = 'this browser has no IndexedDB: progress and settings last until the page closes';
      console.warn('towndefuse: ' + state.lastError);
      return;
    }
    strictDurability();
    FS.mount(IDBFS, {}, mount);
    addRunDependency('td-storage');
    FS.syncfs(true, function (err) {
      if (err) {
        state.lastError = 'cannot read the game\'s files from IndexedDB: ' + (err.message || err);
        console.warn('towndefuse: ' + state.lastError);
      } else {
        api.available = true;
      }
      removeRunDependency('td-storage');
    });
  });
  return api;
})();
