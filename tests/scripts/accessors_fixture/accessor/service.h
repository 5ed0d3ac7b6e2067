#pragma once

namespace fixture {

class Service;

// The service of the run, for whoever wants it.
Service &the_service();

}  // namespace fixture
