#pragma once

// Serves the sample's messages on 127.0.0.1 over TLS until the program is killed: each HTTPS
// request is answered with the whole messages file, and each WebSocket client gets its lines
// one message apiece. Prints {"https": port, "wss": port} once both listen.
// Arguments: the certificate and the private key (PEM) and the messages file.
int serveSample(int argc, char** argv);
