// Placeholder entry until the splash gate lands.
