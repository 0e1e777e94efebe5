#pragma once

// How many more files, sockets and pipes the process may open at once, counted up to wanted at
// most: unused descriptor numbers below the system's limit for this process.
int SpareDescriptors(int wanted);
