#pragma once

namespace varnek::process_trust {

// The authorities the process's TLS clients trust (ServiceEndpoints::current()'s), read on a
// thread of its own once the application object exists: with extra authorities named, the
// system's are parsed one by one, a few hundred milliseconds of a core that the window need not
// wait for.
void prepare();

// Makes them the default of every TLS client, waiting for a reading begun by prepare(). Before
// the first client exists, on the thread that called prepare().
void install();

}  // namespace varnek::process_trust
