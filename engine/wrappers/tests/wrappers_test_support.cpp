#include "wrappers_test_support.h"

#include "consumer_null.h"
#include "mlt_consumer.h"
#include "mlt_events.h"
#include "mlt_factory.h"
#include "mlt_filter.h"
#include "mlt_producer.h"
#include "mlt_properties.h"
#include "mlt_repository.h"
#include "mlt_tractor.h"
#include "mlt_transition.h"

namespace wrappers_test {

namespace {

void keepArgument(void *service, const void *argument)
{
    if (service && argument)
        mlt_properties_set(static_cast<mlt_properties>(service), "test.argument", static_cast<const char *>(argument));
}

void *makeProducer(mlt_profile profile, mlt_service_type, const char *, const void *argument)
{
    mlt_producer producer = mlt_producer_new(profile);
    if (producer && argument)
        mlt_properties_set(mlt_producer_properties(producer), "resource", static_cast<const char *>(argument));
    keepArgument(producer, argument);
    return producer;
}

void *makeTractor(mlt_profile, mlt_service_type, const char *, const void *argument)
{
    mlt_tractor tractor = mlt_tractor_new();
    keepArgument(tractor, argument);
    return tractor;
}

void *makeFilter(mlt_profile, mlt_service_type, const char *, const void *argument)
{
    mlt_filter filter = mlt_filter_new();
    keepArgument(filter, argument);
    return filter;
}

void *makeTransition(mlt_profile, mlt_service_type, const char *, const void *argument)
{
    mlt_transition transition = mlt_transition_new();
    keepArgument(transition, argument);
    return transition;
}

void *makeConsumer(mlt_profile profile, mlt_service_type, const char *, const void *argument)
{
    mlt_consumer consumer = mlt_consumer_new(profile);
    keepArgument(consumer, argument);
    return consumer;
}

const char *const kDoneEvents[] = {"producer-create-done", "filter-create-done", "transition-create-done",
                                   "consumer-create-done"};

} // namespace

void WrapperTest::SetUp()
{
    mlt_repository repository = mlt_factory_init(nullptr);
    mlt_repository_register(repository, mlt_service_producer_type, "wrap_producer", makeProducer);
    mlt_repository_register(repository, mlt_service_producer_type, "wrap_tractor", makeTractor);
    mlt_repository_register(repository, mlt_service_filter_type, "wrap_filter", makeFilter);
    mlt_repository_register(repository, mlt_service_filter_type, "lumo.blur", makeFilter);
    mlt_repository_register(repository, mlt_service_transition_type, "wrap_transition", makeTransition);
    mlt_repository_register(repository, mlt_service_consumer_type, "null", consumer_null_init);
    mlt_repository_register(repository, mlt_service_consumer_type, "wrap_consumer", makeConsumer);
    mlt_environment_set("MLT_PRODUCER", "wrap_producer");
    mlt_environment_set("MLT_CONSUMER", "wrap_consumer");
    for (const char *event : kDoneEvents)
        mlt_events_listen(mlt_factory_event_object(), this, event, reinterpret_cast<mlt_listener>(onCreated));
}

void WrapperTest::TearDown()
{
    mlt_events_disconnect(mlt_factory_event_object(), this);
    mlt_factory_close();
}

int WrapperTest::refs(void *object)
{
    return mlt_properties_ref_count(static_cast<mlt_properties>(object));
}

void WrapperTest::onCreated(mlt_properties, WrapperTest *self, const char *id, const void *input, void *created)
{
    self->record(id, input, created);
}

void WrapperTest::record(const char *id, const void *input, void *created)
{
    ++requests_;
    last_.id = id ? std::optional<std::string>(id) : std::nullopt;
    last_.argument = input ? std::optional<std::string>(static_cast<const char *>(input)) : std::nullopt;
    last_.created = created != nullptr;
}

} // namespace wrappers_test
