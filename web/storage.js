// The saved game lives in the browser's IndexedDB: its folder is read in
// before the program starts, so a game saved before a reload is there again.
Module.preRun = [].concat(Module.preRun || [], function () {
  guardStorageWrites();
  FS.mkdir('/partite');
  FS.mount(IDBFS, {}, '/partite');
  FS.chdir('/partite');
  addRunDependency('partite');
  FS.syncfs(true, function (error) {
    if (error) {
      console.warn('bosco: the browser storage cannot be read:', error);
    }
    removeRunDependency('partite');
  });
});

// IDBFS answers some refusals of the browser's storage never, or as a
// success: a write transaction that cannot be opened throws out of its
// callback, and one that fails or is aborted has no handler that reports it.
// Here every way such a transaction ends gives exactly one answer, so a save
// the storage refuses is a failed save, never a game that hangs.
function guardStorageWrites() {
  var reconcile = IDBFS.reconcile;
  IDBFS.reconcile = function (src, dst, callback) {
    var answered = false;
    function answer(error) {
      if (!answered) {
        answered = true;
        callback(error);
      }
    }
    var db = src.type === 'remote' ? src.db : dst.db;
    db.transaction = function () {
      var transaction = IDBDatabase.prototype.transaction.apply(this, arguments);
      transaction.addEventListener('error', function (event) {
        answer(event.target.error || new Error('the browser storage refused the save'));
      });
      transaction.addEventListener('abort', function () {
        answer(transaction.error || new Error('the browser storage dropped the save'));
      });
      return transaction;
    };
    try {
      reconcile(src, dst, answer);
    } catch (error) {
      answer(error);
    } finally {
      delete db.transaction;
    }
  };
}
