// How the page's tests under node tell what they found: each case "ok", or
// "FAIL" with its problems; at the end how many were as expected, and the
// process's status, 1 where any was not.
'use strict';

class Report {
  constructor(what = 'cases') {
    this.what = what;
    this.count = 0;
    this.failures = 0;
  }

  // A case and the problems found in it, none where it was as expected.
  case(name, problems) {
    this.count++;
    if (problems.length === 0) {
      console.log(`ok    ${name}`);
    } else {
      this.failures++;
      console.log(`FAIL  ${name}\n    ${problems.join('\n    ')}`);
    }
  }

  end() {
    console.log(`${this.count - this.failures} of ${this.count} ${this.what} as expected`);
    process.exit(this.failures === 0 ? 0 : 1);
  }
}

module.exports = Report;
